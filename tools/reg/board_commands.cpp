// zorbeln-reg's commands on the boards file of a door server: board add, list, remove,
// secret, on and off. A new secret is printed once and only its hash is kept.
#include <sodium.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "door/boards_file.hpp"
#include "platform/files.hpp"
#include "platform/rlogin_protocol.hpp"
#include "tools/reg/reg_tool.hpp"

namespace zb::reg {
namespace {

// The file as it stands (an empty one when there is none yet) and its permission bits.
struct Loaded {
  BoardsFile file;
  std::string host_name;
  // Empty when stat fails, as it does when there is no file yet; SaveBoards then falls back to
  // 0600.
  std::optional<mode_t> mode;
};

// Returns nullopt with the reason in `why` only when the file exists but can't be read. A missing
// file counts as empty text, so the first `board add` starts from no boards. Lines the parser
// objects to are reported on stderr and don't stop the command.
std::optional<Loaded> LoadBoards(std::string& why) {
  Loaded loaded;
  loaded.host_name = ResolveFileName(kBoardsFileName);
  struct stat st {};
  if (::stat(loaded.host_name.c_str(), &st) == 0) loaded.mode = st.st_mode & 07777;
  const std::optional<std::string> text = TryReadFile(loaded.host_name);
  if (!text && errno != ENOENT) {
    why = std::string(kBoardsFileName) + ": " + FileErrorText(errno);
    return std::nullopt;
  }
  loaded.file = ParseBoards(text.value_or(""));
  for (const std::string& problem : loaded.file.problems)
    std::fprintf(stderr, "zorbeln-reg: warning: %s: %s (kept as it is)\n", kBoardsFileName, problem.c_str());
  return loaded;
}

// Saves the file, readable by its owner only, or also by its group where it already was.
void SaveBoards(const Loaded& loaded) {
  ReplaceFileAtomically(loaded.host_name, FormatBoards(loaded.file), kBoardsFileName);
  // Only the group's read bit of the old mode counts: 0640 and 0664 both end as 0640, while 0600,
  // 0604 or no earlier file give 0600. It is set after the replace, by name, so that it applies to
  // the file now in place.
  const mode_t mode = loaded.mode && (*loaded.mode & S_IRGRP) != 0 ? 0640 : 0600;
  ::chmod(loaded.host_name.c_str(), mode);
}

// `error` is set only when nullopt is returned; callers then return it as the exit code.
std::optional<std::string> TagOf(std::string_view text, int& error) {
  const std::optional<std::string> tag = BoardTag(text);
  if (!tag) error = UsageError(InQuotes(text) + " is no tag: 1-" + std::to_string(kBoardTagMost) + " of A-Z and 0-9");
  return tag;
}

// One line from stdin, its line end dropped; nullopt with the reason in `why` for none,
// an empty one, or one that holds control bytes or is longer than a gate can send.
std::optional<std::string> SecretFromStdin(std::string& why) {
  std::string line;
  int c = 0;
  while ((c = std::getchar()) != EOF && c != '\n') {
    // Tested before the append, so the line can grow to one byte over the limit and no further.
    // That extra byte leaves room for the '\r' of a longest allowed secret, dropped below, and
    // otherwise shows that the line is too long without reading all of it.
    if (line.size() > kRloginUserMost) break;
    line += static_cast<char>(c);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.empty()) {
    why = "no secret on stdin: give it as one line";
  } else if (line.size() > kRloginUserMost) {
    // The comparison is unsigned, so bytes from 0x80 up, such as those of UTF-8 letters, pass,
    // while a tab is refused.
    why = "the secret on stdin is longer than " + std::to_string(kRloginUserMost) + " bytes, more than a gate sends";
  } else if (std::any_of(line.begin(), line.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x20; })) {
    why = "the secret on stdin holds control bytes";
  } else {
    return line;
  }
  sodium_memzero(line.data(), line.size());
  return std::nullopt;
}

void PrintSecret(const std::string& tag, const std::string& secret) {
  Print("secret of " + tag + ": " + secret + "\n" +
        "Give it to the board's gate as the client user (its rlogin password); it is not\n"
        "shown again. The gate sends \"[" +
        tag + "]alias\" as the server user.\n");
}

int Add(const Args& args) {
  std::optional<int> minutes;
  Args words;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--minutes") {
      if (i + 1 >= args.size()) return UsageError("--minutes needs a number after it");
      const auto n = Number(args[++i]);
      if (!n || *n < 1 || *n > kBoardMinutesMost)
        return UsageError("--minutes takes 1-" + std::to_string(kBoardMinutesMost));
      minutes = static_cast<int>(*n);
    } else {
      // Everything else is collected in order, so `--minutes N` may stand before, between or after
      // the tag and the name.
      words.push_back(args[i]);
    }
  }
  if (const auto wrong = WrongCount(words, 2, "TAG \"BOARD NAME\" [--minutes N]")) return *wrong;
  int error = 0;
  const std::optional<std::string> tag = TagOf(words[0], error);
  if (!tag) return error;
  const std::string_view name = words[1];
  const Board named{"X", true, 1, "-", std::string(name)};
  // The name is tried out by writing a one-board file in memory and parsing it back. It is
  // accepted only if the parser reports no problem and returns the very same name, so whatever the
  // format can't hold is refused before the real file is read. The tag, minutes and hash are
  // fillers.
  BoardsFile probe;
  probe.boards.push_back(named);
  if (name.find_first_not_of(' ') == std::string_view::npos || !ParseBoards(FormatBoards(probe)).problems.empty() ||
      ParseBoards(FormatBoards(probe)).boards.at(0).name != name) {
    return UsageError("the board's name must be 1-" + std::to_string(kBoardNameMost) +
                      " characters on one line, with no space at either end");
  }
  std::string why;
  std::optional<Loaded> loaded = LoadBoards(why);
  if (!loaded) return Fail(why);
  // Checked before a secret is made, so adding a tag twice leaves the existing board and its
  // secret as they were.
  if (loaded->file.Find(*tag) != nullptr) return Fail("board " + *tag + " is already in " + kBoardsFileName);
  const std::string secret = NewBoardSecret();
  loaded->file.boards.push_back(
      {*tag, true, minutes.value_or(kBoardMinutesDefault), HashBoardSecret(secret), std::string(name)});
  // `comments_before` has one entry per board plus a last one for the comments after the final
  // board. With two boards, entry 2 holds those closing comments; the empty list goes in at 2 for
  // the new board and they move to 3.
  loaded->file.comments_before.insert(loaded->file.comments_before.end() - 1, std::vector<std::string>{});
  SaveBoards(*loaded);
  PrintSecret(*tag, secret);
  return 0;
}

int ListBoards(const Args& args) {
  if (const auto wrong = WrongCount(args, 0, "")) return *wrong;
  std::string why;
  const std::optional<Loaded> loaded = LoadBoards(why);
  if (!loaded) return Fail(why);
  if (loaded->file.boards.empty()) {
    Print(std::string("no boards in ") + kBoardsFileName + "\n");
    return 0;
  }
  Print("tag       state  minutes  name\n");
  for (const Board& b : loaded->file.boards) {
    char head[48];
    std::snprintf(head, sizeof head, "%-8s  %-5s  %7d  ", b.tag.c_str(), b.enabled ? "on" : "off", b.minutes);
    // The name is joined on outside the fixed buffer, so its length doesn't matter to `head`.
    Print(head + b.name + "\n");
  }
  return 0;
}

// A change of one board already in the file.
int ChangeBoard(const Args& args, std::string_view form, const std::function<std::string(Loaded&, Board&)>& change) {
  if (const auto wrong = WrongCount(args, 1, form)) return *wrong;
  int error = 0;
  const std::optional<std::string> tag = TagOf(args[0], error);
  if (!tag) return error;
  std::string why;
  std::optional<Loaded> loaded = LoadBoards(why);
  if (!loaded) return Fail(why);
  Board* board = loaded->file.Find(*tag);
  if (board == nullptr) return Fail("no board " + *tag + " in " + kBoardsFileName);
  // `change` may erase the board, so `board` must not be used after this call.
  const std::string report = change(*loaded, *board);
  SaveBoards(*loaded);
  Print(report);
  return 0;
}

}  // namespace

int BoardCommand(const Args& args, const Tool& /*tool*/) {
  if (args.empty()) return UsageError("board needs add, list, remove, secret, on or off");
  const std::string_view what = args[0];
  const Args rest(args.begin() + 1, args.end());
  if (what == "add") return Add(rest);
  if (what == "list") return ListBoards(rest);
  if (what == "remove") {
    return ChangeBoard(rest, "TAG", [](Loaded& loaded, Board& board) {
      // Copied first, because `board` refers to an element of the vector erased from below, and
      // the message still needs the tag.
      const std::string tag = board.tag;
      const auto at = static_cast<std::size_t>(&board - loaded.file.boards.data());
      // The board's comments stay, before the board that follows.
      auto& comments = loaded.file.comments_before;
      // Removing board 1 of three puts its comments ahead of those in entry 2, then drops entry 1,
      // so four entries become three beside two boards. For the last board, entry `at + 1` is the
      // closing comments.
      comments[at + 1].insert(comments[at + 1].begin(), comments[at].begin(), comments[at].end());
      comments.erase(comments.begin() + static_cast<std::ptrdiff_t>(at));
      loaded.file.boards.erase(loaded.file.boards.begin() + static_cast<std::ptrdiff_t>(at));
      return "removed board " + tag + "; its players stay in the register (prune --board " + tag + ")\n";
    });
  }
  if (what == "secret") {
    // --stdin: the secret a gate already has (one line on stdin), instead of a new one.
    Args words;
    bool from_stdin = false;
    for (const std::string_view word : rest) {
      if (word == "--stdin") {
        from_stdin = true;
      } else {
        words.push_back(word);
      }
    }
    std::string secret;
    if (from_stdin) {
      // `secret` doubles as the place for the reason here; it holds a real secret only once
      // `given` has a value.
      const std::optional<std::string> given = SecretFromStdin(secret);
      if (!given) return Fail(secret);
      secret = *given;
    }
    // A new secret is made only once the board is found. It is captured by reference so that it
    // can be shown below, after the save; the empty report makes ChangeBoard print nothing itself.
    const int code = ChangeBoard(words, "TAG [--stdin]", [&secret, from_stdin](Loaded&, Board& board) {
      if (!from_stdin) secret = NewBoardSecret();
      board.secret_hash = HashBoardSecret(secret);
      return std::string();
    });
    if (code != 0) return code;
    // An exit code of 0 means ChangeBoard found exactly one word and accepted it as a tag, so both
    // the index and the dereference hold.
    const std::string tag = *BoardTag(words[0]);
    if (!from_stdin) {
      PrintSecret(tag, secret);
    } else if (secret.size() < kBoardSecretLeast) {
      Print("board " + tag + " takes the secret given; warning: it is weak (" + std::to_string(secret.size()) +
            " characters, fewer than " + std::to_string(kBoardSecretLeast) + ")\n");
    } else {
      Print("board " + tag + " takes the secret given\n");
    }
    sodium_memzero(secret.data(), secret.size());
    return 0;
  }
  if (what == "on" || what == "off") {
    const bool on = what == "on";
    return ChangeBoard(rest, "TAG", [on](Loaded&, Board& board) {
      // Only this flag changes; the hash and minutes stay, so `on` brings the board back with the
      // same secret.
      board.enabled = on;
      return "board " + board.tag + (on ? " is on\n" : " is off: its gate is turned away\n");
    });
  }
  return UsageError("unknown board command " + InQuotes(what) + " (add, list, remove, secret, on, off)");
}

}  // namespace zb::reg
