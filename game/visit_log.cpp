// The visit log line and its one append.
#include "game/visit_log.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/cp437.hpp"
#include "platform/files.hpp"
#include "platform/local_time.hpp"
#include "platform/program_exit.hpp"
#include "register/register_file.hpp"

namespace zb {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// Used by both quoting functions, so a value cannot end its quotes or its line early. Bytes from
// 0x80 up fall through unchanged, which LogfmtQuoted relies on to keep multi-byte UTF-8 characters
// whole.
void AppendEscapedByte(std::string& out, unsigned char c) {
  switch (c) {
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    case '"':
      out += "\\\"";
      return;
    case '\\':
      out += "\\\\";
      return;
    default:
      break;
  }
  // ESC (0x1B) comes out as \x1b: the high half gives 1, the low half b. The parameter has to stay
  // unsigned, as bytes from 0x80 up would be negative in a signed char and count as below 0x20.
  if (c < 0x20 || c == 0x7F) {
    out += "\\x";
    out += kHex[c >> 4];
    out += kHex[c & 0xF];
    return;
  }
  out += static_cast<char>(c);
}

// A CP437 name quoted for the log: control bytes escaped as bytes (CP437 would draw them
// as glyphs), everything else as its UTF-8 glyph.
std::string QuotedCp437(std::string_view cp437) {
  std::string out = "\"";
  for (const char ch : cp437) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      AppendEscapedByte(out, c);
    } else {
      out += Utf8FromCp437(std::string_view(&ch, 1));
    }
  }
  return out + "\"";
}

}  // namespace

// The cause decides first; the exit code is looked at only for kOther. `error` is cleared up
// front, so a number left in it by the caller goes with no other end.
std::optional<std::string> VisitEndName(int exit_code, StopCause cause, int error_code, std::optional<int>& error) {
  error.reset();
  switch (cause) {
    case StopCause::kUsage:
      return std::nullopt;
    case StopCause::kErrorExit:
      // Codes 1 to 3 have names of their own and leave `error` empty. Code 7, say, gives "error"
      // with 7 in `error`.
      if (error_code == 1) return "carrier_lost";
      if (error_code == 2) return "time_up";
      if (error_code == 3) return "inactive";
      error = error_code;
      return "error";
    case StopCause::kCarrierLost:
      return "carrier_lost";
    case StopCause::kSysopBreak:
      return "sysop_break";
    case StopCause::kTerminated:
      return "sigterm";
    case StopCause::kRefused:
      return "refused";
    case StopCause::kAnsiDeclined:
      return "no_ansi";
    case StopCause::kOther:
      break;
  }
  if (exit_code == kExitNormal) return "farewell";
  // With no known cause the exit code itself is the error number, so the line shows the same
  // number under error= and exit=.
  error = exit_code;
  return "error";
}

std::string Iso8601(const std::tm& local_time) {
  char stamp[32];
  // The stamp takes 19 characters for a four-digit year, well within the 32 bytes. The offset is
  // added separately because strftime's %z writes +0200, without the colon.
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &local_time);
  return std::string(stamp) + UtcOffsetText(local_time);
}

std::string LogfmtQuoted(std::string_view utf8) {
  std::string out = "\"";
  for (const char c : utf8) AppendEscapedByte(out, static_cast<unsigned char>(c));
  return out + "\"";
}

// Line kind, board and end go in without quotes, so they have to be single words: a space in one
// would start a new field for a logfmt reader. The two texts that may hold anything, user and
// message, are quoted and escaped.
std::string VisitLogLine(const VisitLogFacts& facts) {
  std::string line = "time=" + Iso8601(facts.local_time);
  line += " node=" + std::to_string(facts.node);
  line += " line=" + facts.line_kind;
  if (!facts.board.empty()) line += " board=" + facts.board;
  line += " user=" + QuotedCp437(facts.user_cp437);
  line += " games=" + std::to_string(facts.summary.games_played);
  line += " won=" + std::to_string(facts.summary.games_won);
  line += " lost=" + std::to_string(facts.summary.games_lost);
  line += " seconds=" + std::to_string(facts.seconds);
  // Without a caller's record the scores are only their initial 0, which a reader of the log would
  // take for real ones, so both fields are left out.
  if (facts.summary.caller_known) {
    line += " score_before=" + std::to_string(facts.summary.score_before);
    line += " score_after=" + std::to_string(facts.summary.score_after);
  }
  line += " minutes_left=" + std::to_string(facts.minutes_left);
  line += " end=" + facts.end;
  if (facts.error) line += " error=" + std::to_string(*facts.error);
  line += " exit=" + std::to_string(facts.exit_code);
  if (!facts.message.empty()) line += " message=" + LogfmtQuoted(facts.message);
  return line + "\n";
}

LogTarget VisitLogTarget(const char* zorbelin_log) {
  // The null test has to come first: making a string_view from a null pointer is undefined.
  if (zorbelin_log == nullptr) return {LogTarget::kFile, "zorbeln.log"};
  const std::string_view value = zorbelin_log;
  if (value.empty()) return {LogTarget::kNone, {}};
  if (value == "-") return {LogTarget::kStderr, {}};
  return {LogTarget::kFile, std::string(value)};
}

std::string AppendVisitLog(const LogTarget& target, std::string_view line) {
  if (target.kind == LogTarget::kNone) return {};
  FileDescriptor file;
  int fd = STDERR_FILENO;
  if (target.kind == LogTarget::kFile) {
    struct stat seen {};
    // This has to run before the open, since O_CREAT makes the file and it would then always seem
    // to have existed. lstat looks at a link itself, so a link in the log's place counts as
    // existing even when its target is missing.
    const bool existed = ::lstat(target.path.c_str(), &seen) == 0;
    // O_NONBLOCK: a FIFO nobody reads must not hold the node at its exit.
    file = OpenFile(target.path, O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_NONBLOCK, 0644);
    if (!file.IsOpen()) return SysopLine("cannot open the visit log ") + target.path + ": " + std::strerror(errno);
    fd = file.Get();
    // A log made now (by zorbeln-reg run as root, say) is the register's owner's, so
    // that the door's later visits can still append to it.
    if (!existed) GiveOwnerOf(fd, RegisterFilePath());
  }
  ssize_t written = -1;
  // Only a write interrupted before it took a byte is tried again. The rest of a partly written
  // line is not sent in a second write, as another node's line could land between the two halves.
  do {
    written = CurrentFiles().Write(fd, line.data(), line.size());
  } while (written < 0 && errno == EINTR);
  // Kept before the close, which may set errno itself.
  const int err = errno;
  // For stderr `file` was never opened and holds nothing, so descriptor 2 stays open for the rest
  // of the program.
  file.Close();
  const std::string name = target.kind == LogTarget::kFile ? target.path : std::string("(stderr)");
  if (written < 0) return SysopLine("cannot write the visit log ") + name + ": " + std::strerror(err);
  if (static_cast<std::size_t>(written) != line.size()) {
    return SysopLine("the visit log ") + name + " took only part of the line (disk full?)";
  }
  return {};
}

}  // namespace zb
