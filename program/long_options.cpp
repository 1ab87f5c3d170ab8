// --help, --version and --check.
#include "program/long_options.hpp"

#include <string_view>

#include "platform/sysop_log_text.hpp"
#include "program/setup_check.hpp"

#ifndef ZORBELIN_VERSION
#error "ZORBELIN_VERSION comes from the build (the project version)"
#endif

namespace zb {

// Returns the whole usage text as one string, which RunLongOption writes to the stream it was
// given. The text is fixed and nothing in it is computed, so a default, switch or exit status that
// changes elsewhere has to be changed here by hand too.
std::string HelpText() {
  // A raw literal: line breaks, indentation and backslashes print just as they stand, and the
  // columns are lined up with spaces. The text must not contain a closing parenthesis directly
  // followed by a double quote, because that pair ends the literal.
  return R"(Usage: zorbelin /Dtype [/Tminutes] [/Cport] [/Pwhere] [/U | /U0] [/Q] [/R] [/M]
                [name ... | dropfile]
       zorbelin /? | /H          the usage screen (as text when stdout is no terminal)
       zorbelin --check [/D2 FILE | /D3 FILE] [/P...]   check the door folder as a
                          visit with those switches would use it
       zorbelin --help | --version
Zorbelin, a hangman word game: a door of a bulletin-board system. The BBS starts it
in the door folder for one caller and gets control back when it ends.

Switches begin with / or -, letters in either case; the value follows the letter.
  /D0            local game on this terminal; the words are the name ("Local User")
  /D1            the caller's facts on the command line: /T and /C are required,
                 the words are the name
  /D2 FILE       read DOOR.SYS, or DOOR32.SYS (a one-character first line)
  /D3 FILE       read DORINFOx.DEF
  /Tminutes      minutes left (also overrides the drop file)
  /Cport         COM port, 1 for COM1 (also overrides the drop file); 0 is local
  /Pwhere        where the COM port leads:
                   stdio           the caller on stdin/stdout (a pty the BBS serves,
                                   telnet handled by the BBS)
                   fd:N            inherited descriptor N, raw bytes
                   telnet:N        inherited descriptor N speaking telnet, when
                                   nobody else handles telnet on that connection
                   rlogin:N        inherited descriptor N, an rlogin connection from
                                   a board's gate (a door server); give nothing else:
                                   the caller and the board come from the start-up
                                   and zorbeln.brd
                   tcp:HOST:PORT   connect to the BBS at HOST:PORT
                   DEVICE          a serial device path, such as /dev/ttyUSB0
                 Without /P: the descriptor on DOOR32.SYS line 2, else /dev/ttyS(port-1).
                 /P also outweighs a drop file that says local (DOOR32.SYS comm type
                 0, as Synchronet's standard I/O writes it); /D0 and /C0 do not yield.
  /U             the caller's terminal speaks UTF-8: the door's code page 437 goes out
                 as UTF-8 and the caller's UTF-8 is read back; leave it off when the
                 BBS converts for its callers itself
  /U0            code page 437 even on /Ptelnet:N, where the door otherwise asks the
                 client's terminal type (xterm, screen, linux ... mean UTF-8)
  /Q             no sysop display even on a terminal (a BBS that runs the door on
                 a pty nobody reads and takes the caller over a socket or /Ptcp)
  /R             plain lines for a caller with a screen reader: the same game as lines
                 of text, one per key, with no cursor moves, colours or drawings; the
                 sysop's display stays as ever (a second door entry of the BBS)
  /M             ignore multitasking
  /?, /H         the usage screen
A /T or /C value that is not a number reads as 0, and only its low bits count
(16 for /T, 8 for /C); the door then says on stderr what it made of the value.

Environment:
  ZORBELIN_SEQUENCE  the hidden point sequence of the letter prompt: a mark, three
                     capitals, the same mark (default #ZRB#; empty turns it off)
  ZORBELIN_LOG       the visit log: a file (default zorbeln.log in the door folder), - for
                     stderr, empty for none
  TERM               the sysop's terminal, for the display on this terminal

Exit status:
  0        normal end, usage screen, start-up refusal, ANSI declined, lost carrier,
           time up, or an idle caller (stopped between four and five minutes after
           the last key, two bells a minute before)
  1        player register full, word list not recognised, or the caller's line
           could not be opened; --check: a visit would not run
  2 3 4 5  file not found, path not found, too many open files, access denied
  12       a bulletin named like one of the door's own files; nothing written
  33       the register lock held by another process too long; register not written
  100 101  short read, write failed or disk full
  103 106  file not open, a number in the settings that does not parse
  143      ended by SIGTERM
  203      out of memory
  255      Ctrl-Break (Ctrl-C) on the sysop's keyboard
Every failure and every start-up refusal writes one line naming its cause on stderr,
and so does every start-up value read other than it was written.
)";
}

// Returns the exit status when a long option settled the run, or nullopt when the words are an
// ordinary door command line. Success is a status of 0, so a caller has to test whether there is a
// value, not whether the value is nonzero. The order of the passes sets the precedence: --help,
// then --version, then an unknown option, then --check.
std::optional<int> RunLongOption(const std::vector<std::string>& args, std::FILE* out) {
  // The whole list is searched for --help before anything else is judged, so "--bogus --help"
  // prints the help and returns 0 instead of the usage error.
  for (const std::string& arg : args) {
    if (arg == "--help") {
      // The match is exact and case counts: "--HELP" is not taken here and ends as an unknown
      // option below.
      std::fputs(HelpText().c_str(), out);
      return 0;
    }
  }
  // Reached only without --help. "--check --version" prints the version and runs no check.
  for (const std::string& arg : args) {
    if (arg == "--version") {
      // The three pieces are joined by the compiler, so the macro has to expand to a quoted string
      // literal, not a bare number.
      std::fputs("zorbelin " ZORBELIN_VERSION "\n", out);
      return 0;
    }
  }
  // No BBS hands a door a double-dash word: one that is none of these is a mistyped
  // option, not a caller's name.
  bool check = false;
  // Keeps the order of the words and leaves out each --check: "/D2 FILE --check /Pstdio" becomes
  // "/D2", "FILE", "/Pstdio".
  std::vector<std::string> door_words;
  // --check is only noted in this loop and run after it, so a mistyped option behind it, as in
  // "--check --bogus", still stops the run before any checking starts.
  for (const std::string& arg : args) {
    if (arg == "--check") {
      check = true;
    } else if (arg.starts_with("--") && arg.size() > 2) {
      // Goes to stderr, not to `out`. The first unknown option ends the run, so later ones are not
      // reported.
      std::fprintf(stderr, "zorbelin: unknown option \"%s\" (--help lists them)\n", SysopLogText(arg).c_str());
      return kLongOptionUsageError;
    } else {
      // A bare "--" lands here too, since it is only two characters long, as do single-dash
      // switches such as "-D2".
      door_words.push_back(arg);
    }
  }
  // The other words are the door's command line as the BBS would hand it over, so a
  // sysop may paste it before or after --check.
  if (check) return RunSetupCheck(door_words, out);
  // `args` is untouched, so the caller can still parse the full command line itself.
  return std::nullopt;
}

}  // namespace zb
