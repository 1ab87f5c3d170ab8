// Reading the chosen catalogue and naming what it could not give.
#include "game/catalogue_choice.hpp"

#include <cerrno>

#include "door/po_reader.hpp"
#include "game/visit_log.hpp"
#include "platform/cp437.hpp"
#include "platform/files.hpp"

namespace zb {

CatalogueChoice ChooseCatalogue(std::string_view cp437_name) {
  CatalogueChoice choice;
  if (cp437_name.empty()) return choice;
  choice.file = Utf8FromCp437(cp437_name);
  // Read as the door's own files are: a regular file only, never a FIFO or device that
  // would hold the visit, and no more than the reader takes (it names the excess).
  const auto text = TryReadOwnFile(ResolveFileName(cp437_name), kPoMostBytes + 1);
  if (!text) {
    choice.unreadable = true;
    choice.error = errno;
    return choice;
  }
  choice.texts = Catalogue::FromPo(*text, choice.problems);
  return choice;
}

CatalogueChoice ChooseFolderCatalogue(const std::optional<Settings>& settings) {
  return ChooseCatalogue(settings ? std::string_view(settings->catalogue) : std::string_view());
}

std::vector<std::string> CatalogueLogLines(const CatalogueChoice& choice, std::string_view head) {
  std::vector<std::string> lines;
  const std::string start = std::string(head) + " event=catalogue catalogue=" + LogfmtQuoted(choice.file);
  if (choice.unreadable) {
    lines.push_back(start + " problem=" +
                    LogfmtQuoted("the file cannot be read (" + FileErrorText(choice.error) +
                                 "); every text is the built-in Finnish") +
                    "\n");
    return lines;
  }
  for (const CatalogueProblem& problem : choice.problems) {
    if (!problem.falls_back) continue;
    std::string line = start + " msgid=" + LogfmtQuoted(problem.msgid);
    if (!problem.context.empty()) line += " msgctxt=" + LogfmtQuoted(problem.context);
    lines.push_back(line + " problem=" + LogfmtQuoted(problem.what + "; the built-in Finnish is shown") + "\n");
  }
  return lines;
}

std::string DescribeProblem(const CatalogueProblem& problem) {
  if (problem.msgid.empty() && problem.context.empty()) return problem.what;
  std::string out = "msgid " + LogfmtQuoted(problem.msgid);
  if (!problem.context.empty()) out += " (msgctxt " + LogfmtQuoted(problem.context) + ")";
  return out + ": " + problem.what;
}

}  // namespace zb
