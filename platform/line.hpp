// The caller's line behind the active port: what the port operations need of a line
// backend (serial device, stdio, an inherited socket, telnet, loopback TCP, test fakes).
#pragma once

#include <cstdint>
#include <string>

namespace zb {

// Which character set the caller's terminal gets: code page 437 as the door writes it,
// UTF-8 both ways, or whatever a line that can ask the terminal (telnet) finds out when
// it opens; every other line then stays code page 437. kAskTypeOnly asks only what
// leaves the caller's screen alone (the telnet terminal type, not the cursor probe).
enum class CharsetChoice : std::uint8_t { kAsk, kCp437, kUtf8, kAskTypeOnly };

struct WindowSize {
  int columns = 0;
  int rows = 0;
};

class Line {
 public:
  virtual ~Line() = default;

  // Opens or checks the line; false with a cause for the sysop when it cannot be reached.
  virtual bool Open(std::string& cause) = 0;
  virtual bool Carrier() = 0;
  virtual bool DataReady() = 0;
  // Only called after DataReady() said true.
  virtual std::uint8_t ReadChar() = 0;
  // True when nothing queued for the caller is still waiting to go out.
  virtual bool OutEmpty() = 0;
  // Queues one byte for the caller; the queue goes out when full and on Flush().
  virtual void SendChar(std::uint8_t byte) = 0;
  virtual void Flush() = 0;
  // A descriptor that becomes readable when a byte may be waiting, or -1.
  virtual int InputFd() const { return -1; }
  // Input the line holds back while it waits to see what follows (a lone ESC that may
  // start a key sequence): milliseconds until DataReady() delivers it without further
  // bytes, or -1 when nothing is held back. A wait on InputFd() must not outlast it.
  virtual int HeldInputDueMs() const { return -1; }
  // Set before Open(). A line that cannot translate ignores it.
  virtual void ChooseCharset(CharsetChoice /*choice*/) {}
  // True when the caller gets UTF-8: bytes from 80 hex up go out as their glyphs, and the
  // caller's UTF-8 is read back as code page 437.
  virtual bool Utf8() const { return false; }
  // The terminal type the caller's terminal reported, or empty.
  virtual std::string TerminalType() const { return {}; }
  // True once after the line changed its character set on an answer that came late (the
  // caller's screen so far was written in the other one): the door then repaints it.
  virtual bool TakeCharsetSwitch() { return false; }
  // The caller's window in columns and rows, as the caller's client or the BBS's pty
  // tells it; 0 x 0 while it is not known.
  virtual WindowSize Window() const { return {}; }
  // While the line holds output it could not hand over yet: a descriptor that becomes
  // writable once it can; otherwise -1.
  virtual int OutputRoomFd() const { return -1; }
  // How often Carrier() must be asked when the carrier can drop without any event on
  // InputFd() (a modem's DCD), in milliseconds; -1 when a hang-up always shows there.
  virtual int CarrierCheckMs() const { return -1; }
  // Puts the descriptor back as it was handed over (terminal modes, blocking flag).
  virtual void Restore() {}
  // What the sysop should hear of once the visit is over (a client that broke the line's
  // protocol), one line; empty when there is nothing.
  virtual std::string SysopNote() const { return {}; }
};

}  // namespace zb
