// Reading data/zorbeln-en.po for the tests.
#include "support/english_texts.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace zb::test {

Catalogue EnglishTexts() {
  std::ifstream in(std::string(ZORBELIN_SOURCE_DIR) + "/data/zorbeln-en.po", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // A file that could not be opened also shows up as empty text. Neither this nor a reported
  // problem stops the calling test; they only mark it as failed.
  EXPECT_FALSE(text.str().empty());
  std::vector<CatalogueProblem> problems;
  Catalogue texts = Catalogue::FromPo(text.str(), problems);
  for (const CatalogueProblem& p : problems) ADD_FAILURE() << p.msgid << ": " << p.what;
  return texts;
}

}  // namespace zb::test
