// The door folder's language: the catalogue named on line 8 of the settings file, read
// once at the start of a visit. A file that cannot be read (or is no regular file) leaves
// the door in Finnish.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "door/catalogue.hpp"
#include "game/settings.hpp"

namespace zb {

struct CatalogueChoice {
  Catalogue texts;   // built in unless the file was read
  std::string file;  // UTF-8, as line 8 names it
  bool unreadable = false;
  int error = 0;                           // errno of a file that cannot be read
  std::vector<CatalogueProblem> problems;  // all, for the set-up check
};

// `cp437_name` from line 8; empty gives the built-in Finnish.
CatalogueChoice ChooseCatalogue(std::string_view cp437_name);

// The catalogue the door folder's settings name; the built-in Finnish without them (a
// zorbeln.cfg that cannot be read).
CatalogueChoice ChooseFolderCatalogue(const std::optional<Settings>& settings);

// The visit log's lines for a chosen catalogue: one for a file that cannot be read, one
// for each entry that keeps its Finnish text. `head` opens each line ("time=... node=N").
std::vector<std::string> CatalogueLogLines(const CatalogueChoice& choice, std::string_view head);

// One problem as the sysop reads it: `msgid "..." (msgctxt "..."): what`.
std::string DescribeProblem(const CatalogueProblem& problem);

}  // namespace zb
