// The word table's name beside its list: the list's stem with ".idx", and never a name the
// door would take for the list itself.
#include "game/word_table.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zb::test {
namespace {

TEST(WordTableNameFor, TheListsStemWithIdxAndNeverTheListsOwnName) {
  const struct {
    const char* list;
    const char* table;
  } cases[] = {
      {"zorbeln.dat", "zorbeln.idx"}, {"/srv/door/ZORBELN.DAT", "/srv/door/ZORBELN.idx"},
      {"words", "words.idx"},         {"a.b/words", "a.b/words.idx"},  // a dot in the folder is no extension
      {".words", ".words.idx"},       {"list.idx", "list.idx.idx"},
      {"LIST.Idx", "LIST.Idx.idx"},  // the door finds a file in any letter case
      {"list.idx2", "list.idx"},
  };
  for (const auto& c : cases) EXPECT_EQ(WordTableNameFor(c.list), c.table) << c.list;
}

}  // namespace
}  // namespace zb::test
