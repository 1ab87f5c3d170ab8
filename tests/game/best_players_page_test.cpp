// The best-players web page in the door's language: its lang attribute, title, headings
// and the line for an empty list come from the catalogue, with nothing of another language.
#include "game/best_players_page.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/english_texts.hpp"

namespace zb::test {
namespace {

TEST(BestPlayersPage, SpeaksTheDoorsLanguage) {
  const struct {
    const char* language;
    Catalogue texts;
    std::vector<std::string> shown;
    std::vector<std::string> never;
  } cases[] = {
      {"Finnish",
       Catalogue(),
       {"<html lang=\"fi\">", "<title>Zorbelin: PARHAAT PELAAJAT</title>", "Hirsipuupeli BBS-järjestelmiin",
        "    PARHAAT</span>", "Sankareita ei ole vielä syntynyt."},
       {"BEST", "heroes"}},
      {"English",
       EnglishTexts(),
       {"<html lang=\"en\">", "<title>Zorbelin: BEST PLAYERS</title>", "Hangman for bulletin boards", "    BEST</span>",
        "No heroes have been born yet."},
       {"PARHAAT", "Sankareita", "Hirsipuupeli", "lang=\"fi\""}},
  };
  PlayerRegister empty;
  empty.Clear();
  for (const auto& c : cases) {
    const std::string page = BestPlayersPage(empty, 10, "2026-12-24 10:15 +02:00", "", c.texts);
    for (const std::string& text : c.shown) EXPECT_NE(page.find(text), std::string::npos) << c.language << ": " << text;
    for (const std::string& text : c.never) EXPECT_EQ(page.find(text), std::string::npos) << c.language << ": " << text;
  }
}

}  // namespace
}  // namespace zb::test
