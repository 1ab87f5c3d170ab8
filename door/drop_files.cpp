// DOOR.SYS, DOOR32.SYS and DORINFOx.DEF readers.
#include "door/drop_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <optional>

#include "platform/dos_error.hpp"
#include "platform/dos_text.hpp"
#include "platform/file_head.hpp"
#include "platform/files.hpp"

namespace zb {
namespace {

// Drop file text becomes a DropFileFacts record. The two Read functions fetch a bounded head of
// the file and pass it to a parser, which draws its fields from a DropLines reader. Each draw
// consumes one line, so the order of the calls is the file format itself, and a call added or
// moved shifts every field after it. Odd input does not stop a parser: it is gathered as a problem
// or a warning and handed to the facts by Report at the end.
constexpr std::size_t kLineLimit = 255;
constexpr std::size_t kDropFileLines = 36;  // the most any of the formats reads: DOOR.SYS's alias

// One drop file's lines, taken in order as text is read: a longer line is cut, a missing
// line reads as empty. What was made of an odd line is noted for the sysop.
class DropLines {
 public:
  explicit DropLines(std::string_view data) : reader_(data, DosTextReader::LineEnds::kDosOrLf) {}

  std::string Next() {
    ++number_;
    // One character more than the limit is asked for, so that a line of exactly 255 passes and a
    // longer one shows itself by its 256th.
    std::string line = reader_.ReadLine(kLineLimit + 1);
    if (line.size() > kLineLimit) {
      Warn("line " + std::to_string(number_) + " is longer than 255 characters; cut to 255");
      line.resize(kLineLimit);
    }
    return line;
  }
  // Goes through Next so that the line count in later warnings stays right.
  void Skip() { Next(); }

  std::int32_t Number() { return TextToLong(Next()); }
  // Keeps the low 8 bits, so 300 becomes 44 and -1 becomes 255; text that is no number, or a
  // missing line, gives 0.
  std::uint8_t Byte() { return static_cast<std::uint8_t>(static_cast<std::uint32_t>(Number()) & 0xFF); }
  std::uint16_t Word() { return static_cast<std::uint16_t>(static_cast<std::uint32_t>(Number()) & 0xFFFF); }
  // Values above 32767 turn negative: 40000 is read as -25536.
  std::int16_t Int16() { return static_cast<std::int16_t>(Word()); }
  std::string Text(std::size_t width) { return Cut(Next(), width); }
  bool YesNo() {
    const std::string line = Next();
    // Only an empty line or a leading capital N means no. A missing line therefore sets false,
    // even for a flag whose default is true.
    return !line.empty() && line[0] != 'N';
  }
  char FirstChar() {
    const std::string line = Next();
    return line.empty() ? '\0' : line[0];
  }

  const std::string& problem() const { return problem_; }
  void Refuse(std::string why) {
    // The first reason stands; later ones are dropped.
    if (problem_.empty()) problem_ = std::move(why);
  }
  void Warn(std::string what) { warnings_.push_back(std::move(what)); }

  // Hands what was found over to the facts.
  void Report(DropFileFacts& facts) {
    // This replaces whatever problem the facts held, even with an empty one, while the warnings
    // are added to those already there.
    facts.problem = problem_;
    for (std::string& w : warnings_) facts.warnings.push_back(std::move(w));
    warnings_.clear();
  }

 private:
  DosTextReader reader_;
  int number_ = 0;
  std::string problem_;
  std::vector<std::string> warnings_;
};

// Keeps the low 16 bits: 1092 minutes are 65520 seconds and fit, 1093 are 65580 and come out as
// 44.
std::uint16_t Low16(std::int64_t value) {
  return static_cast<std::uint16_t>(static_cast<std::uint64_t>(value) & 0xFFFF);
}

bool Blank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

// A name of spaces is the empty name, as the visit trims it; the sysop is told.
void NoteBlankName(DropLines& lines, DoorInfo& info, DropFileFacts& facts, const char* what) {
  // Call this after status_name is set: it clears both names, and a later assignment would bring
  // the spaces back.
  if (!Blank(info.user_name)) return;
  lines.Warn(std::string(what) + "; the caller plays under the empty name");
  info.user_name.clear();
  facts.status_name.clear();
}

void SetMinutesText(DropFileFacts& facts) {
  facts.minutes_left_text = Cut(LongToText(facts.info.minutes_left), kMinutesLeftTextWidth);
}

void ParseDoor32(DropLines& lines, DropFileFacts& facts) {
  DoorInfo& info = facts.info;
  // The raw text is kept for the check further down, because TextToLong turns an empty or garbled
  // line into 0, which would pass for a local session.
  const std::string type_line = lines.Next();
  const std::int32_t comm_type = TextToLong(type_line);
  info.door32_comm_type = comm_type;
  info.door32_comm_handle = lines.Number();
  info.baud_rate = lines.Number();
  info.bbs_name = lines.Text(30);
  info.user_record_number = lines.Int16();
  info.user_name = lines.Text(30);
  info.alias = lines.Text(30);  // the register knows callers by line 6 unless told otherwise
  info.security_level = lines.Int16();
  info.minutes_left = lines.Word();
  info.seconds_left = Low16(static_cast<std::int64_t>(info.minutes_left) * 60);
  info.graphics_mode = lines.Number() == 0 ? "NG" : "GR";
  info.node_number = lines.Byte();
  // Comm type 0 is a local session; a line number is only needed to reach the caller.
  info.com_port = comm_type == 0 ? 0 : 1;
  facts.status_name = Cut(info.user_name, kStatusNameWidth);
  SetMinutesText(facts);
  // The comm type says where the caller is; a guess could play the visit to someone else.
  if (type_line != "0" && type_line != "1" && type_line != "2") {
    // The fields are filled all the same; the refusal reaches the facts as their problem.
    lines.Refuse("line 1, the comm type, is not 0, 1 or 2");
  }
  NoteBlankName(lines, info, facts, "line 6 gives no user name");
}

}  // namespace

bool FileExists(std::string_view cp437_name) {
  if (cp437_name.empty()) return false;
  const std::string path = ResolveFileName(cp437_name);
  struct stat named {};
  // The type is looked at before any open, so that a pipe or a device is not opened just to learn
  // that it exists.
  if (::stat(path.c_str(), &named) != 0 || S_ISDIR(named.st_mode)) return false;
  // Something other than a file exists but is not opened here: the reader refuses it.
  if (!S_ISREG(named.st_mode)) return ::access(path.c_str(), R_OK) == 0;
  // O_NONBLOCK keeps the open from hanging if the name has become a pipe since the stat; the fstat
  // below then judges the file really opened. A regular file that cannot be opened counts as
  // absent.
  const FileDescriptor file = OpenFile(path, O_RDONLY | O_NONBLOCK);
  if (!file.IsOpen()) return false;
  struct stat st {};
  return ::fstat(file.Get(), &st) == 0 && !S_ISDIR(st.st_mode);
}

void UseAliasAsName(DropFileFacts& facts) {
  DoorInfo& info = facts.info;
  // Runs on facts a parser has already filled. With a blank alias the name stays, and the warning
  // is left out when the name is blank too, since NoteBlankName has reported that case.
  if (Blank(info.alias)) {
    if (!Blank(info.user_name)) {
      facts.warnings.push_back("the alias field is empty; the caller plays under the name \"" + info.user_name + "\"");
    }
    return;
  }
  info.user_name = Cut(info.alias, 30);
  facts.status_name = Cut(info.alias, kStatusNameWidth);
}

bool IsDoor32(std::string_view data) {
  DosTextReader reader(data, DosTextReader::LineEnds::kDosOrLf);
  return reader.ReadLine(2).size() == 1;
}

void ParseDoorSys(std::string_view data, DropFileFacts& facts) {
  DropLines lines(data);
  DoorInfo& info = facts.info;
  if (IsDoor32(data)) {
    ParseDoor32(lines, facts);
    lines.Report(facts);
    return;
  }
  const std::string port_line = lines.Next();
  // The port is the character before the last: "COM2:" gives 2. A line under two characters, or no
  // digit in that place, gives 0, which is a local session.
  info.com_port =
      port_line.size() >= 2
          ? static_cast<std::uint8_t>(TextToLong(std::string_view(port_line).substr(port_line.size() - 2, 1)))
          : 0;
  info.baud_rate = lines.Number();
  info.parity = lines.Byte();
  info.node_number = lines.Byte();
  info.flag_line5 = lines.YesNo();
  info.flag_line6 = lines.YesNo();
  info.flag_line7 = lines.YesNo();
  info.flag_line8 = lines.YesNo();
  info.flag_line9 = lines.YesNo();
  info.user_name = lines.Text(30);
  facts.status_name = Cut(info.user_name, kStatusNameWidth);
  info.location = lines.Text(30);
  info.home_phone = lines.Text(30);
  info.data_phone = lines.Text(30);
  info.password = lines.Text(25);
  info.security_level = lines.Int16();
  info.times_on = lines.Int16();
  info.last_call_date = lines.Text(8);
  // Seconds and minutes are separate lines in this format, so neither is worked out from the
  // other.
  info.seconds_left = lines.Word();
  info.minutes_left = lines.Word();
  SetMinutesText(facts);
  info.graphics_mode = lines.Text(2);
  info.page_length = lines.Byte();
  info.expert = lines.YesNo();
  info.conferences = lines.Text(20);
  info.conference_exited_from = lines.FirstChar();
  info.expiration_date = lines.Text(8);
  info.user_record_number = lines.Int16();
  info.default_protocol = lines.FirstChar();
  info.uploads = lines.Int16();
  info.downloads = lines.Int16();
  info.daily_download_kilobytes = lines.Number();
  info.daily_download_limit_kilobytes = lines.Number();
  for (int line = 32; line < 36; ++line) lines.Skip();
  // The 52-line form carries the alias on line 36; the 31-line form has only line 10.
  info.alias = lines.Text(30);
  if (Blank(info.alias)) info.alias = info.user_name;
  NoteBlankName(lines, info, facts, "line 10 gives no user name");
  lines.Report(facts);
}

void ParseDorinfo(std::string_view data, DropFileFacts& facts) {
  DropLines lines(data);
  DoorInfo& info = facts.info;
  info.bbs_name = lines.Text(30);
  lines.Skip();
  lines.Skip();
  const std::string port_line = lines.Next();
  // Here the port is the last character, with no colon after it: "COM1" gives 1.
  info.com_port = port_line.empty() ? 0 : static_cast<std::uint8_t>(TextToLong(port_line.substr(port_line.size() - 1)));
  std::string baud_line = lines.Next();
  // Drops what follows the last space: "38400 BAUD,N,8,1" becomes "38400 ", and TextToLong ignores
  // the space left over. A line without a space is converted whole.
  if (const auto space = baud_line.rfind(' '); space != std::string::npos) baud_line.resize(space + 1);
  info.baud_rate = TextToLong(baud_line);
  lines.Skip();
  const std::string first_name = lines.Next();
  const std::string last_name = lines.Next();
  // Two empty lines still give a single space here, which NoteBlankName recognises as no name.
  const std::string name = first_name + " " + last_name;
  info.user_name = Cut(name, 30);
  // A BBS that keeps no first and last name writes its alias on both lines.
  info.alias = Cut(first_name == last_name ? first_name : name, 30);
  facts.status_name = Cut(name, kStatusNameWidth);
  info.location = lines.Text(30);
  lines.Skip();
  info.security_level = lines.Int16();
  // The status text is the file's own wording, cut to 6 characters, and the number is taken from
  // that cut text: "45" gives 45 minutes and 2700 seconds.
  facts.minutes_left_text = lines.Text(kMinutesLeftTextWidth);
  const std::int32_t minutes = TextToLong(facts.minutes_left_text);
  info.seconds_left = Low16(static_cast<std::int64_t>(minutes) * 60);
  info.minutes_left = Low16(minutes);
  NoteBlankName(lines, info, facts, "lines 7 and 8 give no user name");
  lines.Report(facts);
}

namespace {

std::optional<std::string> ReadDropFileLines(std::string_view cp437_name, DropFileFacts& facts) {
  // The extra character per line lets DropLines see that a line was too long and warn about it.
  const FileHead head = ReadFileHead(ResolveFileName(cp437_name), kDropFileLines, kLineLimit + 1);
  switch (head.result) {
    case FileHead::Result::kRead:
      return head.text;
    case FileHead::Result::kNotRegular:
      // Without a text the parser is not run, so its Report cannot overwrite this problem.
      facts.problem = "is not a regular file";
      return std::nullopt;
    case FileHead::Result::kFailed:
      break;
  }
  StopWithErrno(head.error, cp437_name, "read", false);
}

}  // namespace

void ReadDoorSys(std::string_view cp437_name, DropFileFacts& facts) {
  // Serves DOOR32.SYS as well, since ParseDoorSys looks at the first line and chooses the format.
  if (const auto text = ReadDropFileLines(cp437_name, facts)) ParseDoorSys(*text, facts);
}

void ReadDorinfo(std::string_view cp437_name, DropFileFacts& facts) {
  if (const auto text = ReadDropFileLines(cp437_name, facts)) ParseDorinfo(*text, facts);
}

}  // namespace zb
