// Switches and plain words of the command line.
#include "door/command_line.hpp"

#include <sys/stat.h>

#include "door/door_info.hpp"
#include "platform/cp437.hpp"

namespace zb {
namespace {

// Sorts the arguments into switches and plain words and finds them by letter or by position. Both
// lookups rest on IsSwitch, so an argument is one kind or the other, and a path into an existing
// folder lands among the plain words. Nothing is kept between calls: each lookup scans the
// arguments again from the left.
char FoldLetter(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// A path into an existing folder ("/srv/bbs/node1/door32.sys"), as a BBS on this
// platform hands drop files over; "/P/dev/ttyS1" names no folder "/P/dev".
bool IsHostPath(std::string_view arg) {
  // With "/N3" the only slash is the leading one, so it stays a switch and the file system is not
  // asked.
  const std::size_t slash = arg.rfind('/');
  if (arg.size() < 3 || arg[0] != '/' || slash == 0) return false;
  const std::string folder(arg.substr(0, slash));
  struct stat st {};
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

bool IsSwitch(std::string_view arg) {
  if (arg.empty() || (arg[0] != '-' && arg[0] != '/')) return false;
  return !IsHostPath(arg);
}

int SwitchIndex(const Arguments& args, char letter) {
  const char wanted = FoldLetter(letter);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // The length test comes first, because a lone "-" passes IsSwitch but has no arg[1].
    if (arg.size() >= 2 && IsSwitch(arg) && FoldLetter(arg[1]) == wanted) return static_cast<int>(i) + 1;
  }
  return 0;
}

bool SwitchPresent(const Arguments& args, char letter) { return SwitchIndex(args, letter) != 0; }

std::string SwitchText(const Arguments& args, char letter) {
  const int index = SwitchIndex(args, letter);
  if (index == 0) return {};
  return args[static_cast<std::size_t>(index - 1)].substr(2);
}

std::int32_t SwitchValue(const Arguments& args, char letter) { return TextToLong(SwitchText(args, letter)); }

std::string ArgumentText(std::string_view arg) {
  bool ascii = true;
  std::size_t pos = 0;
  while (pos < arg.size()) {
    if (static_cast<unsigned char>(arg[pos]) >= 0x80) ascii = false;
    // One malformed sequence anywhere returns the whole argument unconverted, never a mix of both
    // encodings.
    if (!DecodeUtf8(arg, pos)) return std::string(arg);
  }
  return ascii ? std::string(arg) : Cp437(arg);
}

int NonSwitchCount(const Arguments& args) {
  int count = 0;
  for (const std::string& arg : args) {
    if (!IsSwitch(arg)) ++count;
  }
  return count;
}

std::string NonSwitchParam(const Arguments& args, int n) {
  if (n < 1) return {};
  for (const std::string& arg : args) {
    // An empty argument is a plain word too and takes up a position here.
    if (!IsSwitch(arg) && --n == 0) return arg;
  }
  return {};
}

}  // namespace zb
