// A caller's line over descriptors: the common ground of every real line backend, and
// itself the backend for a descriptor or socket the BBS hands over (raw bytes).
//
// Input is read only after poll() says it is there, so blocking and non-blocking
// descriptors behave alike; it passes a backend's framing first, then the caller's input
// filters (platform/caller_input.hpp: the character set, the escape sequences of cursor
// and function keys). On a UTF-8 line each byte from 80 hex up goes out as its glyph in
// UTF-8. Output queues in a transmit buffer that goes out when full
// and on Flush(). The line is lost for good at end of stream, a read error (EIO, reset),
// a hang-up of the descriptor or a failed write; a terminal descriptor is put into raw
// mode at Open() and put back by Restore().
#pragma once

#include <termios.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/caller_input.hpp"
#include "platform/line.hpp"
#include "platform/transmit_buffer.hpp"

namespace zb {

class FdLine : public Line {
 public:
  // `name` says where the line leads, for the sysop ("fd:5", "stdio", "/dev/ttyS0").
  FdLine(int in_fd, int out_fd, std::string name);
  ~FdLine() override;
  FdLine(const FdLine&) = delete;
  FdLine& operator=(const FdLine&) = delete;

  // Checks the descriptors and sets a terminal to raw mode; a second call after success
  // does nothing and is true.
  bool Open(std::string& cause) override;
  bool Carrier() override;
  bool DataReady() override;
  std::uint8_t ReadChar() override;
  bool OutEmpty() override;
  void SendChar(std::uint8_t byte) override;
  void Flush() override;
  int InputFd() const override { return in_fd_; }
  int HeldInputDueMs() const override;
  void ChooseCharset(CharsetChoice choice) override;
  bool Utf8() const override { return input_.Utf8(); }
  // On a terminal (the pty a BBS sized to the caller), its window size.
  WindowSize Window() const override;
  int OutputRoomFd() const override { return open_ && !lost_ && !transmit_.Empty() ? out_fd_ : -1; }
  void Restore() override;

  const std::string& Name() const { return name_; }
  long WriteCalls() const { return transmit_.WriteCalls(); }
  void SetStallLimitMs(int ms) { stall_limit_ms_ = ms; }
  // Milliseconds of a steady clock, for the escape timeout (tests give their own).
  void SetMonotonicClock(std::function<std::int64_t()> now_ms) { now_ms_ = std::move(now_ms); }

 protected:
  // Opens or reaches the descriptors (a device, a connection) before the common checks.
  virtual bool Connect(std::string& /*cause*/) { return true; }
  // Runs once after a successful Open.
  virtual void Opened() {}
  // Turns bytes read from the descriptor into the caller's bytes.
  virtual void Decode(std::span<const std::uint8_t> raw, std::vector<std::uint8_t>& out);
  // A backend's own carrier signal (modem DCD, SIGHUP), asked after the descriptor checks.
  virtual bool CarrierSignal() { return true; }
  // Queues one byte of the caller's character set with the backend's framing.
  virtual void SendFramed(std::uint8_t byte) { QueueByte(byte); }

  // Waits up to `timeout_ms` for input and reads what came; false when nothing did.
  bool ReadInput(int timeout_ms);
  // Bytes of the caller the backend read itself (past its framing already), through the
  // caller's input filters as if they had just come.
  void TakeIn(std::span<const std::uint8_t> caller_bytes);
  CharsetChoice Choice() const { return choice_; }
  void SetUtf8(bool utf8) { input_.SetUtf8(utf8); }
  std::int64_t NowMs() const { return now_ms_(); }

  void SetDescriptors(int in_fd, int out_fd, bool owned);
  // Queues a byte without any framing of the backend.
  void QueueByte(std::uint8_t byte);
  int OutputFd() const { return out_fd_; }
  bool IsOpen() const { return open_; }

 private:
  enum class Kind : std::uint8_t { kOther, kSocket, kTerminal, kPipe };
  bool KernelQueueEmpty();
  void MarkLost() {
    lost_ = true;
    transmit_.Clear();
  }

  int in_fd_;
  int out_fd_;
  bool owned_ = false;
  std::string name_;
  bool open_ = false;
  bool lost_ = false;
  Kind out_kind_ = Kind::kOther;
  bool kernel_queue_busy_ = false;
  bool no_unsent_query_ = false;
  bool saved_modes_ = false;
  termios saved_{};
  CharsetChoice choice_ = CharsetChoice::kAsk;
  CallerInput input_;
  std::function<std::int64_t()> now_ms_;
  std::vector<std::uint8_t> framed_;
  std::vector<std::uint8_t> received_;
  std::size_t read_at_ = 0;
  TransmitBuffer transmit_;
  int stall_limit_ms_ = kDefaultStallLimitMs;
};

}  // namespace zb
