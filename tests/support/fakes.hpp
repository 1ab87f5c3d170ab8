// Test stand-ins for the platform seams: a scripted clock, a scripted caller's line that
// records every byte sent, a scripted keyboard, and a door wired to them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "door/console.hpp"
#include "door/door.hpp"
#include "door/hooks.hpp"
#include "platform/clock.hpp"
#include "platform/console_backend.hpp"
#include "platform/line.hpp"

namespace zb::test {

// Time in milliseconds that moves only when the door waits (Delay, idle release) or when
// a test advances it.
//
// By default the clock cannot say how far the next minute is, so the door's waits stay
// short slices, and a wait lasts the whole time asked for. With `precise` set it says so
// and a wait ends early when scripted input falls due (`input_due`), as poll() returns
// when a byte arrives.
class FakeClock final : public Clock {
 public:
  std::int64_t now_ms = 0;
  std::int64_t start_minute_ms = 0;  // wall-clock offset: minute of hour = (start+now)/60000 % 60
  CivilDate today{2026, 12, 23};
  std::uint64_t seed = 12345;
  std::vector<int> sleeps;  // every SleepMs, in order
  struct Wait {
    std::vector<int> fds;
    int ms = 0;
    int out_fd = -1;  // watched for room to write
  };
  bool precise = false;
  std::function<std::int64_t()> input_due;  // when the next scripted input arrives
  std::vector<Wait> waits;                  // every WaitForInput, in order

  int MinuteOfHour() override { return static_cast<int>(((start_minute_ms + now_ms) / 60000) % 60); }
  CivilDate Today() override { return today; }
  std::uint64_t Seed() override { return seed; }
  void SleepMs(int ms) override {
    sleeps.push_back(ms);
    now_ms += ms;
  }
  void WaitForInput(std::span<const int> fds, int ms) override { WaitForInputOrRoom(fds, -1, ms); }
  void WaitForInputOrRoom(std::span<const int> fds, int out_fd, int ms) override {
    waits.push_back({std::vector<int>(fds.begin(), fds.end()), ms, out_fd});
    std::int64_t until = now_ms + ms;
    if (precise && input_due) until = std::max(now_ms, std::min(until, input_due()));
    now_ms = until;
    if (on_wait) on_wait();
  }
  int MsToNextMinute() override {
    if (!precise) return -1;
    const std::int64_t into = ((start_minute_ms + now_ms) % 60000 + 60000) % 60000;
    return static_cast<int>(60000 - into);
  }
  // Runs after every idle wait: lets a test act while the door waits.
  std::function<void()> on_wait;

  void SetMinute(int minute) { start_minute_ms = static_cast<std::int64_t>(minute) * 60000 - now_ms; }
};

// A byte that arrives on the line (or keyboard) once the clock reaches `at_ms`.
struct Timed {
  std::int64_t at_ms = 0;
  std::uint8_t byte = 0;
};

class ScriptedLine final : public Line {
 public:
  explicit ScriptedLine(const FakeClock& clock) : clock_(clock) {}

  std::string sent;  // every byte handed to the line, in order
  bool carrier = true;
  bool open_ok = true;
  int opens = 0;  // calls of Open()
  int flushes = 0;
  std::size_t flushed = 0;                      // how much of `sent` had been sent at the last Flush
  int input_fd = -1;                            // what InputFd() reports; the fake clock only records it
  CharsetChoice charset = CharsetChoice::kAsk;  // as the start-up chose it
  int held_due_ms = -1;                         // what HeldInputDueMs() reports
  WindowSize window;                            // what Window() reports
  bool charset_switched = false;                // what the next TakeCharsetSwitch() reports

  void Type(std::string_view bytes, std::int64_t at_ms = 0) {
    for (const char c : bytes) input_.push_back({at_ms, static_cast<std::uint8_t>(c)});
  }
  bool InputLeft() const { return !input_.empty(); }
  std::int64_t NextAt() const { return input_.empty() ? INT64_MAX : input_.front().at_ms; }

  bool Open(std::string& cause) override {
    ++opens;
    if (!open_ok) cause = "refused";
    return open_ok;
  }
  bool Carrier() override { return carrier; }
  bool DataReady() override { return !input_.empty() && input_.front().at_ms <= clock_.now_ms; }
  std::uint8_t ReadChar() override {
    const std::uint8_t b = input_.front().byte;
    input_.pop_front();
    return b;
  }
  bool OutEmpty() override { return true; }
  void SendChar(std::uint8_t byte) override { sent.push_back(static_cast<char>(byte)); }
  void Flush() override {
    ++flushes;
    flushed = sent.size();
  }
  int InputFd() const override { return input_fd; }
  int HeldInputDueMs() const override { return held_due_ms; }
  void ChooseCharset(CharsetChoice choice) override { charset = choice; }
  bool Utf8() const override { return charset == CharsetChoice::kUtf8; }
  WindowSize Window() const override { return window; }
  bool TakeCharsetSwitch() override { return std::exchange(charset_switched, false); }

 private:
  const FakeClock& clock_;
  std::deque<Timed> input_;
};

// Keys typed on the local keyboard (PC codes: 0 then a scan code for extended keys).
class ScriptedKeyboard final : public ConsoleBackend {
 public:
  explicit ScriptedKeyboard(const FakeClock& clock) : clock_(clock) {}

  void Type(std::string_view bytes, std::int64_t at_ms = 0) {
    for (const char c : bytes) keys_.push_back({at_ms, static_cast<std::uint8_t>(c)});
  }
  void Extended(std::uint8_t scan, std::int64_t at_ms = 0) {
    keys_.push_back({at_ms, 0});
    keys_.push_back({at_ms, scan});
  }
  bool KeysLeft() const { return !keys_.empty(); }
  std::int64_t NextAt() const { return keys_.empty() ? INT64_MAX : keys_.front().at_ms; }

  int presents = 0;
  int beeps = 0;
  int input_fd = -1;  // what InputFd() reports; the fake clock only records it
  int InputFd() const override { return input_fd; }
  int wait_limit_ms = -1;  // what WaitLimitMs() reports
  int WaitLimitMs() const override { return wait_limit_ms; }
  void Present(const VideoMemory&, int, int) override { ++presents; }
  void PollKeys(std::deque<std::uint8_t>& out, int) override {
    while (!keys_.empty() && keys_.front().at_ms <= clock_.now_ms) {
      out.push_back(keys_.front().byte);
      keys_.pop_front();
    }
  }
  void Beep() override { ++beeps; }

 private:
  const FakeClock& clock_;
  std::deque<Timed> keys_;
};

// A whole door on fakes. Local by default; Remote() puts the scripted line behind port 1.
struct DoorFixture {
  FakeClock clock;
  ScriptedKeyboard keyboard{clock};
  ScriptedLine line{clock};
  Console console{keyboard, clock};
  Door door{console, clock};

  DoorFixture(const DoorFixture&) = delete;
  DoorFixture& operator=(const DoorFixture&) = delete;
  DoorFixture() {
    clock.input_due = [this] { return std::min(keyboard.NextAt(), door.line != nullptr ? line.NextAt() : INT64_MAX); };
    DoorLayerDefaults(door);
    door.minutes_left_text = "60    ";
  }

  void Remote(char emulation = 'A', std::uint8_t port = 1) {
    door.line = &line;
    door.active_port = port;
    door.emulation = emulation;
  }

  // Row `row` of the local screen as UTF-8 text (trailing blanks kept).
  std::string ScreenRow(int row) const;
  // The whole screen, rows 1-25, one line each, trailing blanks removed.
  std::string ScreenText() const;
};

// Hex dump "1B 5B 32 4A" of a byte string, for readable byte-sequence failures.
std::string Hex(std::string_view bytes);

}  // namespace zb::test
