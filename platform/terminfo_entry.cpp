// Looks TERM up in the terminfo database and lets the entry go again.
#include "platform/terminfo_entry.hpp"

#include <ncursesw/curses.h>
#include <ncursesw/term.h>
#include <unistd.h>

namespace zb {

bool HasTerminfoEntry() {
  int lookup = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &lookup) != OK) return false;
  del_curterm(cur_term);
  return true;
}

}  // namespace zb
