// The checks of `zorbelin --check`, each on what a visit will read or write.
#include "program/setup_check.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <sodium.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include "door/boards_file.hpp"
#include "door/command_line.hpp"
#include "door/door.hpp"
#include "door/drop_files.hpp"
#include "door/startup.hpp"
#include "expand/splay_decoder.hpp"
#include "expand/word_list_format.hpp"
#include "game/catalogue_choice.hpp"
#include "game/games_allowance.hpp"
#include "game/hidden_sequence.hpp"
#include "game/own_files.hpp"
#include "game/settings.hpp"
#include "game/visit_log.hpp"
#include "game/word_draw.hpp"
#include "game/word_lines.hpp"
#include "game/word_table.hpp"
#include "platform/clock.hpp"
#include "platform/cp437.hpp"
#include "platform/dos_error.hpp"
#include "platform/dos_text.hpp"
#include "platform/files.hpp"
#include "platform/mount_info.hpp"
#include "platform/program_exit.hpp"
#include "platform/sysop_log_text.hpp"
#include "program/setup_advice.hpp"
#include "register/league_file.hpp"
#include "register/league_table.hpp"
#include "register/player_register.hpp"
#include "register/register_check.hpp"
#include "register/register_file.hpp"

namespace zb {
namespace {

// Tests the current folder and the door's command line against what a visit needs, and collects
// the verdicts as text lines. CheckSetup passes one Report through the Check functions in turn;
// each reads its files afresh, except that the league checks hand the board's key and the settings
// on to the next step. A verdict given as a problem raises the count that makes RunSetupCheck
// return 1, while warnings and notes leave the exit code at 0. An advice line refers to the
// verdict just before it, so the two must be added one after the other.
constexpr int kLockLookTries = 20;  // with the step below: one second
// 20 waits of 50,000 microseconds make 1,000,000, the "at least 1 second" that CheckLock prints; a
// change to either constant has to be carried into that text.
constexpr useconds_t kLockLookStepMicroseconds = 50'000;

// Writes into the SetupCheckReport it was given, which must outlive it. One Report serves the
// whole check, because it remembers whether the folder-wide chown has been printed.
class Report {
 public:
  // The folder-wide advice is worked out once, for the current folder, before any check runs. The
  // folder is kept in canonical form so that InDoorFolder can compare paths directly.
  explicit Report(SetupCheckReport& out) : out_(out), whole_folder_chown_(WholeFolderChown(".")) {
    std::error_code ec;
    folder_ = std::filesystem::canonical(".", ec);
  }
  // Names, files and settings come from outside: their control characters go out as \xNN.
  void Ok(const std::string& text) { out_.lines.push_back("ok: " + SysopLogText(text)); }
  void Note(const std::string& text) { out_.lines.push_back("note: " + SysopLogText(text)); }
  void Warning(const std::string& text) { out_.lines.push_back("warning: " + SysopLogText(text)); }
  // Of the methods here this one alone raises the count, so choosing it over Warning decides the
  // exit code of the whole check.
  void Problem(const std::string& text) {
    out_.lines.push_back("problem: " + SysopLogText(text));
    ++out_.problems;
  }
  // What to do about the line before.
  void Fix(const std::string& text) { out_.lines.push_back("  fix: " + SysopLogText(text)); }
  // How the user running the check gets to write `path`: where the door folder and all
  // its files are another user's, one chown -R of the folder instead of a chown for each file.
  void FixAccess(const std::string& path) { FixAccessWith(path, PermissionFix(path)); }
  // The same where `fix` mends `path` alone.
  void FixAccessWith(const std::string& path, std::string fix) {
    // A chmod or mkdir line passes through unchanged, as does the chown of a path outside the door
    // folder.
    if (!whole_folder_chown_.empty() && fix.starts_with("sudo chown ") && InDoorFolder(path)) {
      // The first such path prints the full command and later ones point back to it. The flag has
      // to be read before it is set, or the command would not be printed at all.
      fix = whole_folder_chown_given_ ? "the chown -R of the door folder above" : whole_folder_chown_;
      whole_folder_chown_given_ = true;
    }
    Fix(fix);
  }

 private:
  // True for the door folder and for its direct entries: "zorbeln.cfg" counts, "sub/file" does
  // not. weakly_canonical also takes a path whose last part does not exist yet, and it follows
  // links, so a link that leads out of the folder does not count.
  bool InDoorFolder(const std::string& path) const {
    std::error_code ec;
    const std::filesystem::path at = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
    return !ec && (at == folder_ || at.parent_path() == folder_);
  }

  SetupCheckReport& out_;
  // Empty unless the door folder and its entries belong to others; each path then keeps its own
  // advice.
  const std::string whole_folder_chown_;
  std::filesystem::path folder_;
  bool whole_folder_chown_given_ = false;
};

std::string Quoted(std::string_view cp437) {
  std::string out(1, '"');
  out += Utf8Glyphs(cp437);
  out += '"';
  return out;
}

// What a stop of the door's own readers says, without its "Zorbelin: ".
std::string StopText(const ProgramExit& stop) {
  std::string text(SysopText(stop.sysop_message));
  // A stop may carry no message; the exit code then keeps the report line from ending in nothing.
  if (text.empty()) text = "the door stops with exit code " + std::to_string(stop.code);
  return text;
}

std::string Cause(int err) { return FileErrorText(err); }

// The folder that holds a file named as the door names it.
std::string FolderOf(const std::string& host_path) {
  // A bare name such as "list.ans" has an empty parent, which stands for the current folder;
  // "out/list.ans" gives "out".
  const std::filesystem::path parent = std::filesystem::path(host_path).parent_path();
  return parent.empty() ? "." : parent.string();
}

// Making a file needs both write and search permission on its folder. `err` is set on failure and
// left alone on success.
bool FolderWritable(const std::string& folder, int& err) {
  if (::access(folder.c_str(), W_OK | X_OK) == 0) return true;
  err = errno;
  return false;
}

// How to get a door file that is missing or unreadable: from the installed door folder
// in the language of the catalogue `catalogue` (line 8; empty for the built-in Finnish).
void FixMissingOrUnreadable(Report& report, int err, const std::string& path, const std::string& name,
                            std::string_view catalogue = {}) {
  // A file that is there but closed to the user needs other permissions, and a missing one needs a
  // copy. Other errors get no advice, as neither would mend them.
  if (err == EACCES || err == EPERM) {
    report.FixAccess(path);
  } else if (err == ENOENT) {
    const std::string installed = InstalledDoorFolder(catalogue);
    // With no installed folder found, the line shows PREFIX for the sysop to fill in.
    report.Fix("cp " + (installed.empty() ? std::string("PREFIX/share/zorbelin/door") : installed) + "/" + name + " .");
  }
}

// A door file the first visit or save makes: not there yet is a note, `missing`; any
// other error a problem, `problem` followed by its cause.
void ReportNotOpened(Report& report, int err, const std::string& path, const std::string& missing,
                     const std::string& problem) {
  if (err == ENOENT) {
    report.Note(missing);
    return;
  }
  report.Problem(problem + Cause(err));
  // Advice on access follows a refused permission; for other errors the cause is all that is
  // given.
  if (err == EACCES) report.FixAccess(path);
}

// Gives one line for the file as a whole and then goes through the output files it names. Each
// `continue` below ends the work on a name once a verdict is out, so a name does not collect an ok
// after a complaint.
void CheckSettings(Report& report) {
  const std::string path = ResolveFileName(kSettingsFileName);
  const auto text = TryReadOwnFile(path, kSettingsMostBytes);
  if (!text) {
    // errno is copied before anything else, since building the message may change it.
    const int err = errno;
    report.Problem("zorbeln.cfg: " + Cause(err) + " (a caller's first visit of a day stops there)");
    FixMissingOrUnreadable(report, err, path, "zorbeln.cfg");
    return;
  }
  // The allowance and lines 4, 6 and 12, as the visit and the bulletin writer read them.
  const Settings settings = ParseSettings(*text);
  const struct {
    std::string ansi, plain, page;
  } names{settings.ansi_bulletin, settings.plain_bulletin, settings.html_page};
  std::string line = "zorbeln.cfg: ";
  try {
    // Throws ProgramExit where a visit would stop over the allowance. Caught here, it becomes a
    // problem line and the bulletin names are still looked at.
    const std::uint8_t read = DailyAllowanceOrStop(settings);
    const int games = GamesADay(read);
    line += std::to_string(games) + " games a day";
    if (games != read) line += " (line 2 gives " + std::to_string(read) + ", raised to " + std::to_string(games) + ")";
    line += "; ";
  } catch (const ProgramExit& stop) {
    report.Problem(StopText(stop));
  }
  line += "ANSI bulletin " + (names.ansi.empty() ? std::string("none") : Quoted(names.ansi));
  line += ", plain bulletin " + (names.plain.empty() ? std::string("none") : Quoted(names.plain));
  if (!names.page.empty()) line += ", HTML page " + Quoted(names.page) + " (line 12)";
  report.Ok(line);
  // The second members are references into `names`, which must stay alive as long as this array.
  // The order counts too, because each entry is compared with the ones before it.
  const std::pair<const char*, const std::string&> written[] = {
      {"bulletin ", names.ansi}, {"bulletin ", names.plain}, {"HTML page ", names.page}};
  for (std::size_t i = 0; i < std::size(written); ++i) {
    const auto& [kind, name] = written[i];
    if (name.empty()) continue;
    const std::string shown = kind + Quoted(name);
    // Two lines naming one file: every visit writes one list over the other.
    bool shared = false;
    // Looking only backwards reports a clash once, at the later line. If all three names meet in
    // one file, the second and the third each get a warning that names the first.
    for (std::size_t j = 0; j < i; ++j) {
      const std::string& other = written[j].second;
      if (shared || other.empty() || !NameTheSameFile(ResolveFileName(name), ResolveFileName(other))) continue;
      report.Warning(shown + ": is also the " + written[j].first + Quoted(other) +
                     "; each visit writes one over the other: give each line its own file");
      shared = true;
    }
    if (shared) continue;
    // Comes before the tests of the disk: a name that belongs to one of the door's own files stops
    // the visit even where it could be written.
    if (const auto own = OwnFileNamedBy(name)) {
      report.Problem(shown + ": is " + *own + "; a visit stops before writing anything (exit code " +
                     std::to_string(kExitBulletinIsOwnFile) + ")");
      continue;
    }
    const std::string target = ResolveFileName(name);
    struct stat st {};
    // A stat that fails is no complaint here, as a bulletin that has not been written yet is
    // normal; the folder test below decides.
    if (::stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      report.Problem(shown + ": is a folder");
      continue;
    }
    // A bulletin is written beside itself and renamed over the old one.
    int err = 0;
    // The folder's permissions are tested and not the old bulletin's, because a rename replaces a
    // file whatever its own mode is.
    if (!FolderWritable(FolderOf(target), err)) {
      report.Problem(shown + ": cannot be written in " + FolderOf(target) + ": " + Cause(err));
      report.FixAccess(FolderOf(target));
    } else {
      report.Ok(shown + ": can be written");
    }
  }
}

// The catalogue on line 8 as a visit reads it: each entry that keeps its Finnish text is
// a warning (a visit still runs, in Finnish there), each entry the door does not use a note.
void CheckCatalogue(Report& report) {
  const auto settings = TryReadSettings();
  if (!settings) return;  // CheckSettings has said why
  if (settings->catalogue.empty()) {
    report.Ok("text catalogue: none on line 8 of zorbeln.cfg; the built-in Finnish");
    return;
  }
  const CatalogueChoice choice = ChooseCatalogue(settings->catalogue);
  const std::string shown = "text catalogue " + Quoted(settings->catalogue);
  // A warning and not a problem, since the visit still runs with the built-in texts.
  if (choice.unreadable) {
    report.Warning(shown + ": " + Cause(choice.error) + "; a visit shows the built-in Finnish");
    const std::string installed = InstalledCatalogue(choice.file);
    // A copy is offered when the file is missing and an installed one was found; for a file that
    // exists but cannot be read, copying is not the answer.
    if (choice.error == ENOENT && !installed.empty()) report.Fix("cp " + installed + " " + choice.file);
    return;
  }
  int falling_back = 0;
  for (const CatalogueProblem& problem : choice.problems) {
    // Entries that fall back are the ones counted. A catalogue with notes alone therefore still
    // ends in the ok line below.
    if (problem.falls_back) {
      ++falling_back;
      report.Warning(shown + ": " + DescribeProblem(problem) + "; the built-in Finnish is shown");
    } else {
      report.Note(shown + ": " + DescribeProblem(problem));
    }
  }
  if (falling_back == 0) {
    report.Ok(shown + ": all " + std::to_string(kTextCount) + " texts translated, each within its room");
  } else {
    report.Warning(shown + ": " + std::to_string(falling_back) + " of " + std::to_string(kTextCount) +
                   " texts keep the built-in Finnish");
  }
}

// Words as the draw takes them: DOS lines (CR, CR LF; Ctrl-Z ends) of 2-40 characters.
// `unwinnable` counts the drawable words with a character no guess of `texts` reveals.
std::size_t CountDrawableWords(std::string_view text, const Catalogue& texts, std::size_t& unwinnable,
                               std::string& first_unwinnable) {
  // Cuts the text at the first Ctrl-Z, so words after it do not count as drawable.
  if (const auto eof = text.find('\x1A'); eof != std::string_view::npos) text = text.substr(0, eof);
  std::size_t words = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    // CR ends a line, and an LF right after it is skipped further down. With "KISSA", CR LF, "A",
    // CR, "TALO" the count is 2: the "A" is too short, and the last word needs no CR. An LF
    // without a CR before it stays part of the word.
    std::size_t end = text.find('\r', start);
    if (end == std::string_view::npos) end = text.size();
    const std::size_t length = end - start;
    if (length >= kShortestWord && length <= kLongestWord) {
      ++words;
      const std::string_view word = text.substr(start, length);
      const bool winnable = std::all_of(word.begin(), word.end(), [&texts](char c) {
        // The character is raised to upper case by the catalogue first, so a word in small letters
        // is judged by the letters a caller would guess.
        return texts.IsLetter(texts.Upper(static_cast<std::uint8_t>(c)));
      });
      // The increment runs only for a word that cannot be won, and its old value of 0 marks the
      // first of them. The caller must pass the counter in as 0.
      if (!winnable && unwinnable++ == 0) first_unwinnable = std::string(word);
    }
    start = end + 1;
    if (start < text.size() && text[start] == '\n') ++start;
  }
  return words;
}

// The word table beside the list: without one that belongs to it every draw expands the
// whole list.
void CheckWordTable(Report& report) {
  const std::string list(kWordListName);
  const std::string table_name(kWordTableName);
  // Called at the end of CheckWordList, when the list has already been read and expanded. A list
  // that cannot be opened here is therefore left without a further line.
  FileDescriptor file = OpenOwnFile(ResolveFileName(list));
  struct stat st {};
  if (!file.IsOpen() || ::fstat(file.Get(), &st) != 0) return;
  // The size and time come from the open descriptor and not from a second look at the name, so
  // they belong to the very file the table is compared with.
  const OpenedWordTable table = OpenWordTable(ResolveFileName(table_name), file.Get(), st);
  const std::string expands = ", so every draw expands the whole word list";
  switch (table.state) {
    case OpenedWordTable::kUsable:
      // This is the one way out without advice. The other cases break out of the switch to the
      // shared line below, which has the table built again.
      if (!table.time_differs) {
        report.Ok(table_name + ": the word table of " + list + "; each draw goes straight to its word");
        return;
      }
      // The table can still be used, at the price of hashing the list in each visit; building it
      // again records the list's present time.
      report.Warning(table_name + ": records another modification time than " + list +
                     "'s (copied without its times?); the contents match, so each visit hashes the whole list once "
                     "before using it");
      break;
    case OpenedWordTable::kMissing:
      report.Warning(table_name + ": missing" + expands);
      break;
    case OpenedWordTable::kStale:
      report.Warning(table_name + ": does not belong to this " + list + " (" + table.why + ")" + expands);
      break;
    case OpenedWordTable::kDamaged:
      report.Warning(table_name + ": cannot be used (" + table.why + ")" + expands);
      break;
  }
  report.Fix("zorbeln-pack index " + list);
}

// Each test prepares the next: readable, within the size limit, signed, expanded to its end code,
// and holding words. The first that fails ends the check, because the later ones would read
// rubbish.
void CheckWordList(Report& report) {
  const std::string name(kWordListName);
  std::uint64_t size = 0;
  const auto data = TryReadOwnFile(ResolveFileName(name), kWordListMostBytes, &size);
  if (!data) {
    const int err = errno;
    report.Problem(name + ": " + Cause(err) + " (no game can start)");
    const auto settings = TryReadSettings();
    // The catalogue's name goes along in UTF-8 so that the copy is offered from an installed
    // folder in the door's language, whose words suit the letters a caller can guess.
    FixMissingOrUnreadable(report, err, ResolveFileName(name), name,
                           settings ? Utf8FromCp437(settings->catalogue) : std::string());
    return;
  }
  // Tested before the data is used, so a file over the limit is not expanded.
  if (size > kWordListMostBytes) {
    report.Problem(name + ": " + std::to_string(size) + " bytes, more than the " + std::to_string(kWordListMostBytes) +
                   " a word list may hold (no game can start)");
    return;
  }
  // The length test also protects the substr below, which would throw if the data were shorter
  // than the header.
  if (data->size() < kHeaderSize || !data->starts_with(kWordListSignature)) {
    report.Problem(name + ": not a word list (it does not start with " + std::string(kWordListSignature) +
                   "); pack one with zorbeln-pack");
    return;
  }
  std::string plain;
  // Any end of the decoding other than the end code counts as a list cut short, even if many words
  // came out before it.
  if (ExpandCodeStream(std::string_view(*data).substr(kHeaderSize), plain) != DecodeEnd::kEndCode) {
    report.Problem(name + ": the word list is cut off (it ends before its end code)");
    return;
  }
  // The letters a caller can guess are the language's (line 8's catalogue).
  const CatalogueChoice language = ChooseFolderCatalogue(TryReadSettings());
  std::size_t unwinnable = 0;
  std::string first_unwinnable;
  const std::size_t words = CountDrawableWords(plain, language.texts, unwinnable, first_unwinnable);
  if (words == 0) {
    report.Problem(name + ": holds no word of 2 to 40 characters");
    return;
  }
  report.Ok(name + ": " + std::to_string(words) + " words of 2 to 40 characters");
  if (unwinnable > 0) {
    // Only a warning: the list can still be drawn from, though a draw that lands on such a word
    // gives a lost game.
    report.Warning(name + ": " + std::to_string(unwinnable) + " of them hold a character no guess of the door's " +
                   "language reveals (the first: " + Quoted(first_unwinnable) + "); such a game cannot be won");
    // Packed again with the language's letters, the list leaves those words out.
    const std::string letters = language.texts.built_in() ? "" : "--catalogue " + language.file + " ";
    report.Fix("zorbeln-pack unpack --utf8 " + name + " words.txt && zorbeln-pack pack " + letters + "words.txt " +
               name);
  }
  // Comes last because a table has a meaning only for a list that has proved readable.
  CheckWordTable(report);
}

// Checks the access and the contents separately, then counts the slots in use if the contents are
// sound. The real file size goes to RegisterProblems beside the data, as the read itself stops at
// kRegisterSize.
void CheckRegister(Report& report) {
  const std::string name = "zorbeln.usr";
  const std::string path = ResolveFileName(kRegisterFileName);
  std::uint64_t size = 0;
  const auto data = TryReadOwnFile(path, kRegisterSize, &size);
  if (!data) {
    const int err = errno;
    // A missing register is a note, for a new door folder has none until a caller arrives.
    ReportNotOpened(report, err, path, name + ": not there yet; the first visit creates it", name + ": ");
    return;
  }
  // A register that can be read but not written is a problem, yet its contents are still examined,
  // so that one run shows both kinds of trouble.
  if (::access(path.c_str(), W_OK) != 0) {
    report.Problem(name + ": cannot be written: " + Cause(errno));
    report.FixAccess(path);
  }
  // A foreign file may have a problem in every slot: a summary and the first ten.
  const std::vector<std::string> problems =
      RegisterProblems(*data, SystemClock().Today(), MostGamesBySettingsFile(), size);
  for (const std::string& problem : SummarisedProblems(problems, 10)) report.Problem(name + ": " + problem);
  // Asks the full list and not the summary, and gives the advice once for all slots. The return
  // keeps faulty data away from the PlayerRegister below.
  if (!problems.empty()) {
    report.Fix("keep a copy (cp " + path + " " + path + ".damaged); mend the slots with zorbeln-reg, or move " + path +
               " away and the next visit starts a new register");
    return;
  }
  int used = 0;
  PlayerRegister players;
  players.Load(*data);
  // Slots are numbered from 1 up to and including kRecordCount; a day stamp other than 0 marks a
  // slot in use.
  for (int slot = 1; slot <= kRecordCount; ++slot) used += players.DayStamp(slot) != 0 ? 1 : 0;
  const std::string line =
      name + ": sound, " + std::to_string(used) + " of " + std::to_string(kRecordCount) + " slots in use";
  // A full register is sound and known players can still play, so this stays a warning.
  if (used == kRecordCount) {
    report.Warning(line + ": every new caller is turned away");
  } else {
    report.Ok(line);
  }
}

// File systems that share a folder between machines; their locks and renames need a
// look (docs/network-file-systems.md).
const char* NetworkFileSystem(const std::string& folder) {
  // Gives the name to print, or nullptr when statfs fails or the type is not in the list.
  // CheckFolder turns to it when the mount table gave no answer.
  struct statfs fs {};
  if (::statfs(folder.c_str(), &fs) != 0) return nullptr;
  // The type field is signed on some platforms; as an unsigned value, constants with the top bit
  // set, such as 0xFF534D42, compare as written.
  switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x6969UL:
      return "NFS";
    case 0x517BUL:
      return "SMB";
    case 0xFF534D42UL:
      return "CIFS";
    case 0xFE534D42UL:
      return "SMB2";
    case 0x65735546UL:
      return "FUSE";
    case 0x00C36400UL:
      return "Ceph";
    case 0x47504653UL:
      return "GPFS";
    default:
      return nullptr;
  }
}

// Tries the register's lock the way a save takes it, without waiting and without making
// the lock file.
void CheckLock(Report& report) {
  const std::string name = "zorbeln.lck";
  const std::string path = ResolveFileName(kRegisterLockName);
  const FileDescriptor file = OpenFile(path, O_RDWR | O_NOCTTY);
  if (!file.IsOpen()) {
    const int err = errno;
    // Without O_CREAT a missing lock file stays missing, and the note says that the lock was not
    // tried.
    ReportNotOpened(report, err, path, name + ": not there yet; the first save makes it (the lock was not tried)",
                    name + ": cannot be opened for the register's lock: ");
    return;
  }
  // The errno this leaves behind steers the loop and the branches after it, so no call that could
  // change it may come between.
  int tried = CurrentFiles().TryLock(file.Get());
  // A save holds the lock for a moment; one held for a second is worth a look.
  for (int wait = 0; tried != 0 && errno == EWOULDBLOCK && wait < kLockLookTries; ++wait) {
    ::usleep(kLockLookStepMicroseconds);
    // Another try follows only while the lock is held elsewhere. Any other error ends the loop at
    // once, since waiting would not cure it.
    tried = CurrentFiles().TryLock(file.Get());
  }
  if (tried == 0) {
    report.Ok(name + ": the register's lock can be taken");
  } else if (errno == EWOULDBLOCK) {
    std::string line = name + ": another process has held the register's lock for at least 1 second";
    std::string pid = "PID";
    // The holder may let go or be hidden from this user; the advice below then keeps the word PID
    // in place of a number.
    if (const auto holder = FlockHolder(file.Get())) {
      pid = std::to_string(holder->pid);
      line += " (process " + std::to_string(holder->pid);
      if (!holder->command.empty()) line += ", " + holder->command;
      if (holder->running_seconds) line += ", running for " + std::to_string(*holder->running_seconds) + " s";
      line += ")";
    }
    // The count is divided by 1000 to print seconds, so 30000 would read as 30. It is a warning
    // because a save that gets the lock within that time still succeeds.
    report.Warning(line + "; a save waits " + std::to_string(kRegisterLockWait.count() / 1000) +
                   " seconds for it, then stops with exit code " + std::to_string(kIoLockViolation));
    report.Fix("see who holds it: fuser -v " + path + "; a node that hangs may be ended with kill " + pid);
  } else {
    // Reached when locking fails for a reason other than a holder, so later saves would fail the
    // same way.
    report.Problem(name + ": the register's lock cannot be taken: " + Cause(errno) +
                   " (every save would stop; see network-file-systems.md)");
  }
  // Closing the file drops the lock.
}

// Looks at the folder from three sides: whether this user can write it, whether running as root
// makes that answer misleading, and what its file system means for several machines.
void CheckFolder(Report& report) {
  std::error_code ec;
  const std::string here = std::filesystem::current_path(ec).string();
  int err = 0;
  if (FolderWritable(".", err)) {
    report.Ok("door folder " + here + ": can be written");
  } else {
    report.Problem("door folder " + here + ": cannot be written (" + Cause(err) +
                   "): the word draw and the register's saves need it");
    report.FixAccess(here);
  }
  // Root writes everywhere, so every "can be written" above holds for root alone.
  struct stat st {};
  if (::geteuid() == 0 && ::stat(".", &st) == 0) {
    const passwd* owner = ::getpwuid(st.st_uid);
    // A user number without an entry in the password file has no name, so the number itself is
    // printed.
    const std::string user = owner != nullptr ? owner->pw_name : std::to_string(st.st_uid);
    // An ordinary owner is most likely the user to run the check as, so the command can name that
    // user; a folder of root's gives no such hint and the text keeps USER.
    if (st.st_uid != 0) {
      report.Note("the check runs as root, who may write where the door folder's owner \"" + user +
                  "\" may not: run it as the user the BBS runs doors as (sudo -u " + user + " zorbelin --check)");
    } else {
      report.Note(
          "the check runs as root and the door folder is root's: a BBS that runs doors as another user needs "
          "the folder to be that user's (chown -R USER: " +
          here + ") and the check run as that user (sudo -u USER zorbelin --check)");
    }
  }
  // What the mount means for nodes on several machines (network-file-systems.md).
  const auto mountinfo = TryReadFile("/proc/self/mountinfo");
  // The canonical path is needed because the mount table lists real mount points, not links that
  // lead to them.
  const auto mount = mountinfo ? MountOf(*mountinfo, std::filesystem::canonical(".", ec).string()) : std::nullopt;
  // A mount that was found is judged by its own entry, even when that raises no concern. The file
  // system type is asked only when there is no entry.
  if (mount) {
    for (const std::string& concern : SharedFolderConcerns(*mount)) {
      report.Warning("door folder " + concern + " (see network-file-systems.md)");
    }
  } else if (const char* kind = NetworkFileSystem(".")) {
    report.Warning(std::string("door folder on ") + kind +
                   ": several machines may share it only with working locks and renames (see "
                   "network-file-systems.md)");
  }
}

// Follows the start-up without starting anything: /D picks the reader, the reader fills the facts,
// and the result is one line with the caller, the time left and the line in use. Without /D there
// is nothing to follow.
void CheckDropFile(Report& report, const std::vector<std::string>& args) {
  if (!SwitchPresent(args, 'D')) return;
  const std::int32_t run_type = SwitchValue(args, 'D');
  // /D1 takes the caller from the command line, so a single missing piece of the three makes it a
  // problem.
  if (run_type == 1 && (NonSwitchCount(args) == 0 || !SwitchPresent(args, 'T') || !SwitchPresent(args, 'C'))) {
    report.Problem("/D1 needs /T, /C and the caller's name; the visit is refused at start-up");
    return;
  }
  if (run_type != 2 && run_type != 3) {
    report.Note("/D" + std::to_string(run_type) + " reads no drop file");
    return;
  }
  // The drop file is the first argument that is not a switch; if there is none, the message below
  // says "drop file" in place of a name.
  const std::string file = ArgumentText(NonSwitchParam(args, 1));
  if (!FileExists(file)) {
    report.Problem((file.empty() ? std::string("drop file") : Quoted(file)) + ": not found");
    return;
  }
  DropFileFacts facts;
  // The defaults go in before the reader runs, so that fields the file does not set still hold
  // known values.
  DoorInfoDefaults(facts.info);
  try {
    if (run_type == 2) {
      ReadDoorSys(file, facts);
    } else {
      ReadDorinfo(file, facts);
    }
  } catch (const ProgramExit& stop) {
    // The readers stop the door by throwing. Caught here, the stop becomes a problem line and the
    // remaining checks still run.
    report.Problem(StopText(stop));
    return;
  }
  // Some faults are handed back as text instead of a throw; they end this check just the same.
  if (!facts.problem.empty()) {
    report.Problem(Quoted(file) + ": " + facts.problem);
    return;
  }
  // The name the visit plays under: the alias field where zorbeln.cfg line 10 says so.
  const auto settings = TryReadSettings();
  const bool alias = settings && settings->alias_names;
  // Has to come before the line is built, because it changes the user_name printed there.
  if (alias) UseAliasAsName(facts);
  for (const std::string& warning : facts.warnings) report.Warning(Quoted(file) + ": " + Utf8FromCp437(warning));
  const DoorInfo& info = facts.info;
  std::string line = Quoted(file) + ": caller " + Quoted(info.user_name) + (alias ? " (its alias field)" : "") +
                     ", node " + std::to_string(info.node_number) + ", " + std::to_string(info.minutes_left) +
                     " minutes left, ";
  // The line as the visit picks it: /C over the drop file's port, /P over its handle.
  const std::uint8_t port = ActivePort(args, run_type, info.com_port);
  // The first match wins, so the order is the rule: a local port hides everything else, and /P
  // hides a handle from the drop file. With type 2 and handle 5 the line says "socket handle 5",
  // but with /P present it shows the /P text.
  if (IsLocalPort(port)) {
    line += "local";
  } else if (SwitchPresent(args, 'P')) {
    line += "the /P" + ArgumentText(SwitchText(args, 'P')) + " line";
  } else if (info.door32_comm_type == 2) {
    line += "socket handle " + std::to_string(info.door32_comm_handle);
  } else if (info.door32_comm_type == 1) {
    line += "serial handle " + std::to_string(info.door32_comm_handle);
  } else {
    line += "COM" + std::to_string(port);
  }
  if (!info.bbs_name.empty()) line += ", BBS " + Quoted(info.bbs_name);
  report.Ok(line);
}

// The sequence is a secret of the sysop's: only whether it is set is shown.
// Where the command line leads the caller, as the start-up would decide it.
void CheckCallerLine(Report& report, const std::vector<std::string>& args) {
  if (!SwitchPresent(args, 'D')) return;
  // The start-up's own advice is passed on as warnings and notes, so nothing found here changes
  // the exit code.
  const CallerLineAdvice advice = AdviseOnCallerLine(args);
  for (const std::string& warning : advice.warnings) report.Warning(warning);
  for (const std::string& note : advice.notes) report.Note(note);
}

// /R among the door's switches: the word the caller will hear for a letter not found
// yet, which must not be a letter the caller could guess.
void CheckPlainLines(Report& report, const std::vector<std::string>& args) {
  if (!SwitchPresent(args, kPlainLinesSwitch)) return;
  // A local game is told apart first, as the switch has no effect there and the catalogue need not
  // be read.
  if (SwitchPresent(args, 'D') && SwitchValue(args, 'D') == 0) {
    report.Note("/R with /D0: a local game has no caller's line to speak to; the console shows the screens");
    return;
  }
  const CatalogueChoice language = ChooseFolderCatalogue(TryReadSettings());
  const Catalogue& texts = language.texts;
  const std::string blank = texts.Say(Text::kPlainBlank);
  const std::string shown = "/R: plain lines for a screen reader; a letter not found yet is read as " + Quoted(blank);
  // Only a text of one character can be mistaken for a letter: "X" clashes if X is a letter of the
  // language, "blank" does not.
  const bool a_letter = blank.size() == 1 && texts.IsLetter(texts.Upper(static_cast<std::uint8_t>(blank[0])));
  if (a_letter) {
    report.Warning(shown + ", a letter the caller may guess: the word so far cannot be told from it");
    report.Fix("translate \"" + std::string(EntryOf(Text::kPlainBlank).id) +
               "\" in the catalogue on line 8 of zorbeln.cfg as a word");
  } else {
    report.Ok(shown);
  }
}

// A null `value` and an empty one mean different things: unset leaves the built-in sequence on,
// set but empty turns it off. The messages say which case holds without printing the value, even
// when it is malformed.
void CheckSequence(Report& report, const char* value) {
  const HiddenSequenceSetting setting = ParseHiddenSequence(value);
  const std::string name = kHiddenSequenceVariable;
  if (!setting.problem.empty()) {
    report.Warning(name + ": set, but not a mark, three capitals and the same mark; the hidden sequence is off");
    report.Fix("export " + name + "='#ABC#' (your own) before the BBS starts the door, or unset it");
  } else if (value == nullptr) {
    report.Ok(name + ": not set; the built-in default sequence is on");
  } else if (setting.sequence.empty()) {
    report.Ok(name + ": set empty; the hidden sequence is off");
  } else {
    report.Ok(name + ": set (the value is not shown)");
  }
}

// The visit log is opened for appending at the end of each visit; one that cannot be
// written costs a warning there, never the visit.
void CheckVisitLog(Report& report, const char* setting) {
  // A file that exists is judged by its own write permission, and one that does not by its folder,
  // since the first visit would have to make it there.
  const LogTarget target = VisitLogTarget(setting);
  if (target.kind == LogTarget::kNone) {
    report.Ok(std::string("visit log: off (") + kVisitLogVariable + " is empty)");
    return;
  }
  if (target.kind == LogTarget::kStderr) {
    report.Ok(std::string("visit log: on stderr (") + kVisitLogVariable + "=-)");
    return;
  }
  const std::string shown = "visit log " + target.path;
  struct stat st {};
  if (::stat(target.path.c_str(), &st) == 0) {
    // The folder test comes before the access test, because a folder may well be writable and
    // still cannot be appended to.
    if (S_ISDIR(st.st_mode)) {
      report.Warning(shown + ": is a folder; visits will not be logged");
    } else if (::access(target.path.c_str(), W_OK) != 0) {
      report.Warning(shown + ": cannot be written (" + Cause(errno) + "); visits will not be logged");
      report.FixAccess(target.path);
    } else {
      report.Ok(shown + ": can be written");
    }
    return;
  }
  int err = 0;
  if (!FolderWritable(FolderOf(target.path), err)) {
    report.Warning(shown + ": cannot be made in " + FolderOf(target.path) + " (" + Cause(err) +
                   "); visits will not be logged");
    report.FixAccess(FolderOf(target.path));
  } else {
    report.Ok(shown + ": can be made");
  }
}

// The boards file of a door server: mode, the lines, tags listed twice, the secrets. A
// folder without one is no door server and gets no line, unless /Prlogin asks for one.
void CheckBoards(Report& report, const std::vector<std::string>& args) {
  const std::string name = kBoardsFileName;
  const std::string path = ResolveFileName(kBoardsFileName);
  const auto text = TryReadOwnFile(path, kMostBoardsFile);
  if (!text) {
    const int err = errno;
    if (err != ENOENT) {
      report.Problem(name + ": " + Cause(err));
      // The other errors leave the sysop with the cause alone, as a change of permissions would
      // not help.
      if (err == EACCES) report.FixAccess(path);
    } else if (RloginVisitRequested(args)) {
      report.Problem(name + ": not there: every board's gate is turned away");
      report.Fix("zorbeln-reg board add TAG \"BOARD NAME\" for each board");
    }
    return;
  }
  struct stat st {};
  // The mask lets the group read and nothing more: 0640 passes, while 0644 is caught by the read
  // bit for others and 0660 by the group's write bit.
  if (::stat(path.c_str(), &st) == 0 && (st.st_mode & 0037) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    report.Warning(name + ": mode " + mode + ": the secrets' hashes are open to more than the owner and its group");
    report.Fix("chmod 600 " + path + " (640 when the BBS's group must read it)");
  }
  const BoardsFile file = ParseBoards(*text);
  // A line that cannot be parsed is reported and left out of the boards, so the counts at the end
  // do not include it.
  for (const std::string& problem : file.problems) report.Warning(name + ": " + problem + "; that line is no board");
  std::set<std::string> seen;
  int enabled = 0;
  for (const Board& board : file.boards) {
    const std::string which = name + ": board " + board.tag;
    // insert says whether the tag is new. A repeated line is neither counted nor has its secret
    // judged, because the first line is the one that counts.
    if (!seen.insert(board.tag).second) {
      report.Warning(which + " is listed twice; the first line counts");
      continue;
    }
    enabled += board.enabled ? 1 : 0;
    // An empty field and one that is no hash both close the gate; a short secret still opens it,
    // so its advice adds that the gate needs the new one.
    switch (JudgeSecretHash(board.secret_hash)) {
      case SecretHashState::kGood:
        break;
      case SecretHashState::kEmpty:
        report.Warning(which + " has no secret: its gate is turned away");
        report.Fix("zorbeln-reg board secret " + board.tag);
        break;
      case SecretHashState::kWeak:
        report.Warning(which + " has a weak secret (fewer than " + std::to_string(kBoardSecretLeast) + " characters)");
        report.Fix("zorbeln-reg board secret " + board.tag + ", and give the new secret to its gate");
        break;
      case SecretHashState::kNotAHash:
        report.Warning(which +
                       ": the secret field is no hash zorbeln-reg made (a secret written in the clear?); its "
                       "gate is turned away");
        report.Fix("zorbeln-reg board secret " + board.tag);
        break;
    }
  }
  // Counts tags and not lines: A, B and A again give "2 board(s)". The line is printed even after
  // warnings, which concern single boards.
  report.Ok(name + ": " + std::to_string(seen.size()) + " board(s), " + std::to_string(enabled) + " on");
}

// Drops the file type bits and keeps four octal digits, so a regular file's 0100600 prints as
// "0600".
std::string ModeText(const struct stat& st) {
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
  return mode;
}

// For commands the sysop may run from another folder; if the path cannot be made absolute, the
// name goes out as it was given.
std::string AbsolutePath(const std::string& name) {
  std::error_code ec;
  const std::filesystem::path path = std::filesystem::absolute(name, ec);
  return ec ? name : path.lexically_normal().string();
}

// lstat makes a link count even when its target is gone. An error other than "not found" also
// counts as there, so that the trouble gets a line and is not passed over.
bool LeagueFileThere(const char* name) {
  struct stat st {};
  return ::lstat(name, &st) == 0 || errno != ENOENT;
}

// The league commands read their files by these very names, each only as a regular file
// (no link); an error says so, with what follows from it.
const std::string kLeagueRefused = "; zorbeln-reg league export and import refuse to run";

// The board's key file, for the board's public line: the secret is read, turned into its
// public half and wiped, and never shown.
std::optional<LeagueMember> CheckLeagueKey(Report& report) {
  const std::string name = kLeagueKeyFileName;
  struct stat st {};
  // Looks at the name itself and not at a link's target, so that the next test can turn links
  // away.
  if (::lstat(name.c_str(), &st) != 0) {
    const int err = errno;
    report.Warning(name + ": " + Cause(err) + kLeagueRefused + " without the board's key");
    if (err == ENOENT) {
      report.Fix(
          "zorbeln-reg league init ADDRESS \"BOARD NAME\" (this board's), and send the public line it prints "
          "to the hub's sysop");
    }
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode)) {
    report.Warning(name + ": not a regular file (a link?)" + kLeagueRefused +
                   "; they read the key only from the file "
                   "itself");
    return std::nullopt;
  }
  // A mode that is too open does not end the check: the key is still parsed, so that a second
  // fault shows in the same run. The ok line further down is then left out.
  const bool open_mode = (st.st_mode & kKeyFileOpenBits) != 0;
  if (open_mode) {
    report.Warning(name + ": mode " + ModeText(st) + ": others than its owner may read the board's secret key" +
                   kLeagueRefused);
    // When another user owns the key file, the chmod has to go through sudo.
    report.Fix(std::string(st.st_uid == ::geteuid() ? "" : "sudo ") + "chmod 600 " + AbsolutePath(name));
  }
  // Asks for one byte past the limit, so that a file that is too long does not arrive cut to an
  // allowed length.
  auto text = TryReadOwnFile(name, kMostKeyFileBytes + 1);
  if (!text) {
    const int err = errno;
    report.Warning(name + ": " + Cause(err) + kLeagueRefused);
    // The `true` asks for owner-only advice, so a secret key is not opened to a group to make it
    // readable.
    if (err == EACCES) report.FixAccessWith(name, ReadPermissionFix(name, true));
    return std::nullopt;
  }
  std::string why;
  std::optional<LeagueMember> board;
  // Only the address, the public half and the name are kept; on a parse error `why` holds the
  // reason and `board` stays empty.
  if (const auto key = ParseKeyFile(*text, why)) board = LeagueMember{key->address, key->Public(), key->name};
  // Stands before the test of `board` so that the file's text is wiped on both ways out.
  // sodium_memzero is used because a plain memset could be optimised away.
  sodium_memzero(text->data(), text->size());
  if (!board) {
    report.Warning(name + ": " + why + kLeagueRefused);
    return std::nullopt;
  }
  if (!open_mode) {
    report.Ok(name + ": the key of board " + FtnAddressText(board->address) + " \"" + board->name + "\", mode " +
              ModeText(st) + " (the secret is not shown)");
  }
  return board;
}

// How to add the lines the league file lacks, all of them at once: the file `league init`
// makes holds this board's member line alone. Empty for any other refusal.
std::string MissingLeagueLinesFix(const std::string& why, std::string_view text) {
  // Compares with the exact reasons ParseLeagueSettings gives. If their wording changes, these
  // tests must follow, or the warning loses its advice.
  if (why == "the hub is no member") return "add the hub's member line, as the hub's sysop sends it";
  if (why != "no hub line" && why != "no outbound line" && why != "no inbound line") return {};
  const std::pair<const char*, const char*> wanted[] = {
      {"hub", "\"hub ZONE:NET/NODE\" (the hub's address)"},
      {"outbound", "\"outbound DIR\" (binkd's outbound for this board's zone)"},
      {"inbound", "\"inbound DIR\" (binkd's secure inbound)"}};
  std::string lines;
  for (const auto& [key, line] : wanted) {
    bool there = false;
    // Looks at the start of each line for the key and one space. A text that has just the hub line
    // therefore gets advice for outbound and inbound together, though the parser names only the
    // first gap.
    for (std::size_t at = 0; at < text.size() && !there;) {
      std::size_t end = text.find('\n', at);
      if (end == std::string_view::npos) end = text.size();
      there = text.substr(at, end - at).starts_with(std::string(key) + " ");
      at = end + 1;
    }
    if (!there) lines += (lines.empty() ? "" : ", ") + std::string(line);
  }
  return "add " + lines + "; see examples/zorbeln.league";
}

// zorbeln.league, and this board's member line in it (`board` from the key file).
std::optional<LeagueSettings> CheckLeagueSettings(Report& report, const std::optional<LeagueMember>& board) {
  const std::string name = kLeagueFileName;
  struct stat st {};
  if (::lstat(name.c_str(), &st) != 0) {
    const int err = errno;
    report.Warning(name + ": " + Cause(err) + kLeagueRefused);
    if (err == ENOENT) {
      report.Fix(
          "write it as examples/zorbeln.league shows: the league's name, the hub, the member lines the hub's "
          "sysop sends, binkd's outbound and inbound");
    }
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode)) {
    report.Warning(name + ": not a regular file (a link?)" + kLeagueRefused);
    return std::nullopt;
  }
  const auto text = TryReadOwnFile(name, kMostLeagueFileBytes + 1);
  if (!text) {
    const int err = errno;
    report.Warning(name + ": " + Cause(err) + kLeagueRefused);
    if (err == EACCES) report.FixAccessWith(name, ReadPermissionFix(name));
    return std::nullopt;
  }
  std::string why;
  auto settings = ParseLeagueSettings(*text, why);
  if (!settings) {
    report.Warning(name + ": " + why + kLeagueRefused);
    // Empty advice means the reason speaks for itself, so no advice line is added.
    if (const std::string fix = MissingLeagueLinesFix(why, *text); !fix.empty()) report.Fix(fix);
    return std::nullopt;
  }
  const std::size_t members = settings->members.size();
  // The hub is dereferenced without a test, which relies on the parser refusing a file that has no
  // hub line.
  report.Ok(name + ": the league \"" + settings->league + "\", hub " + FtnAddressText(*settings->hub) + ", " +
            std::to_string(members) + (members == 1 ? " member" : " members"));
  if (board) {
    // Looks the board up by address first and compares keys after that, so a missing line and an
    // outdated one get different advice.
    const LeagueMember* self = settings->Member(board->address);
    const std::string line = "\"member " + PublicLine(*board) + "\"";
    if (self == nullptr) {
      report.Warning(name + ": no member line for this board (" + FtnAddressText(board->address) + ", the address in " +
                     kLeagueKeyFileName + ")" + kLeagueRefused);
      report.Fix("add the line " + line + ", and send it to the hub's sysop");
    } else if (self->key != board->key) {
      report.Warning(name + ": this board's member line (" + FtnAddressText(board->address) +
                     ") holds another public key than " + kLeagueKeyFileName + "'s" + kLeagueRefused);
      report.Fix("put the line " + line + " in its place, and send it to the hub's sysop");
    }
  }
  // The settings go back even after a warning about the member line, so that the folders they name
  // are still checked.
  return settings;
}

// binkd's outbound or inbound, named in zorbeln.league: `role` says what it is, `refused`
// what fails where it cannot be written.
void CheckLeagueFolder(Report& report, const std::string& kind, const std::string& folder, const std::string& role,
                       const std::string& refused) {
  const std::string shown = "league " + kind + " " + folder;
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) {
    const int err = errno;
    report.Warning(shown + ": " + Cause(err) + " (" + role + ")");
    if (err == ENOENT) {
      // For a missing folder PermissionFix gives "mkdir -p PATH". The sysop is offered the config
      // line as well, since the path may simply be mistyped.
      report.Fix(PermissionFix(folder) + " where that is binkd's folder; else mend the " + kind + " line of " +
                 kLeagueFileName);
    }
  } else if (!S_ISDIR(st.st_mode)) {
    // Tested before the access rights, as a writable file under this name would otherwise pass for
    // a folder.
    report.Warning(shown + ": is no folder (" + role + "); " + refused);
  } else if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    report.Warning(shown + ": cannot be written (" + Cause(errno) + "): " + refused);
    report.FixAccess(folder);
  } else {
    report.Ok(shown + ": can be written");
  }
}

void CheckLeagueTable(Report& report) {
  const std::string name = kLeagueTableFileName;
  struct stat st {};
  if (::lstat(name.c_str(), &st) != 0) {
    const int err = errno;
    // A missing table is normal for a new member; the other errors are warnings because they stop
    // the league commands.
    if (err == ENOENT) {
      report.Note(name + ": not there yet; the first league export or import makes it");
    } else {
      report.Warning(name + ": " + Cause(err) + kLeagueRefused);
    }
    return;
  }
  if (!S_ISREG(st.st_mode)) {
    report.Warning(name + ": not a regular file (a link?)" + kLeagueRefused);
    return;
  }
  std::uint64_t size = 0;
  const auto text = TryReadOwnFile(name, kMostLeagueTableBytes + 1, &size);
  if (!text) {
    const int err = errno;
    report.Warning(name + ": " + Cause(err) + kLeagueRefused);
    if (err == EACCES) report.FixAccessWith(name, ReadPermissionFix(name));
    return;
  }
  // The size is asked separately and tested before parsing, so a table over the limit is named as
  // such and not as a parse error.
  if (size > kMostLeagueTableBytes) {
    report.Warning(name + ": larger than " + std::to_string(kMostLeagueTableBytes) + " bytes" + kLeagueRefused);
    return;
  }
  std::string why;
  const auto table = ParseLeagueTable(*text, why);
  if (!table) {
    report.Warning(name + ": " + why + kLeagueRefused);
    return;
  }
  report.Ok(name + ": sound; this board's season " + std::to_string(table->Season()));
}

// A board in a league: what the sysop can get wrong in its files that the league
// commands would refuse. A folder with none of the league's files gets no line.
void CheckLeague(Report& report) {
  // One of the three files is enough to take the folder for a league board's; the checks below
  // then point out the others that are missing.
  if (!LeagueFileThere(kLeagueFileName) && !LeagueFileThere(kLeagueKeyFileName) &&
      !LeagueFileThere(kLeagueTableFileName)) {
    return;
  }
  // The key goes first because the settings check needs its address and public half for the
  // comparison.
  const std::optional<LeagueMember> board = CheckLeagueKey(report);
  if (const auto settings = CheckLeagueSettings(report, board)) {
    // The two folders are known only from settings that parsed; without them just the table is
    // left to check.
    CheckLeagueFolder(report, "outbound", settings->outbound,
                      "binkd's outbound, where zorbeln-reg league export attaches the board's packets",
                      "zorbeln-reg league export cannot attach the board's packets");
    CheckLeagueFolder(report, "inbound", settings->inbound,
                      "binkd's secure inbound, whose packets zorbeln-reg league import takes, moves and removes",
                      "zorbeln-reg league import refuses to run");
  }
  // Stands outside the branch, as the table can be judged without the key or the settings.
  CheckLeagueTable(report);
}

}  // namespace

// The two environment values come in as arguments, either of which may be null, so the result
// depends on them and on the current folder. The settings are checked first because CheckCatalogue
// stays silent when they cannot be read.
SetupCheckReport CheckSetup(const std::vector<std::string>& args, const char* sequence, const char* log) {
  SetupCheckReport out;
  Report report(out);
  CheckSettings(report);
  CheckCatalogue(report);
  CheckWordList(report);
  CheckRegister(report);
  CheckLock(report);
  CheckFolder(report);
  CheckDropFile(report, args);
  CheckCallerLine(report, args);
  CheckBoards(report, args);
  CheckPlainLines(report, args);
  CheckSequence(report, sequence);
  CheckVisitLog(report, log);
  CheckLeague(report);
  return out;
}

// Prints the collected lines and then the verdict. The exit code rests on problems alone, so a
// report full of warnings still ends with "A visit would run." and 0.
int RunSetupCheck(const std::vector<std::string>& args, std::FILE* out) {
  const SetupCheckReport report =
      CheckSetup(args, std::getenv(kHiddenSequenceVariable), std::getenv(kVisitLogVariable));
  for (const std::string& line : report.lines) std::fprintf(out, "%s\n", line.c_str());
  std::fprintf(out, "%s\n", report.problems == 0 ? "A visit would run." : "A visit would not run.");
  // Pushes the text out before the exit code is given, so that a later look at the stream can see
  // a write that failed.
  std::fflush(out);
  return report.problems == 0 ? 0 : 1;
}

}  // namespace zb
