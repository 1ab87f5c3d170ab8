// Telnet line: framing over the descriptor line, the window size, and the questions that
// find out the character set of the caller's terminal.
#include "platform/telnet_line.hpp"

#include <algorithm>

#include "platform/program_exit.hpp"
#include "platform/terminal_type.hpp"

namespace zb {
namespace {

constexpr std::uint8_t kTerminalTypeIs = 0;
constexpr std::uint8_t kTerminalTypeSend = 1;
constexpr std::uint8_t kTelnetOptionNaws = 31;

// Once the client has answered anything, a cursor report that has not come within this
// much after it is not coming: the terminal answers in the same round trip.
constexpr std::int64_t kSettleMs = 250;

// Column 1, where the cursor stands, the two bytes of "ä" in UTF-8, where it stands now,
// and the two cells written wiped again.
constexpr std::string_view kCursorProbe = "\r\x1b[6n\xC3\xA4\x1b[6n\r  \r";

}  // namespace

TelnetLine::TelnetLine(int fd) : FdLine(fd, fd, "telnet:" + std::to_string(fd)) {}

void TelnetLine::SendFramed(std::uint8_t byte) {
  if (byte == kTelnetIac) QueueByte(kTelnetIac);
  QueueByte(byte);
}

bool TelnetLine::TakeCharsetSwitch() {
  if (late_pending_ && NowMs() >= late_at_ + kSettleMs) {
    late_pending_ = false;
    Decide();
  }
  return std::exchange(switched_, false);
}

int TelnetLine::HeldInputDueMs() const {
  const int held = FdLine::HeldInputDueMs();
  if (!late_pending_) return held;
  const int due = static_cast<int>(std::clamp<std::int64_t>(late_at_ + kSettleMs - NowMs(), 0, kSettleMs));
  return held < 0 ? due : std::min(held, due);
}

bool TelnetLine::Probing() const {
  return probing_ && asking_ && cursor_.size() < 2 && NowMs() < asked_at_ + kLateAnswerMs;
}

std::int64_t TelnetLine::WaitLeft() const {
  if (cursor_.size() >= 2) return 0;          // the terminal has shown what it is
  if (!probing_ && !type_pending_) return 0;  // the type alone was asked, and it has come
  const std::int64_t now = NowMs();
  const std::int64_t on_its_way_end = asked_at_ + kAnswerOnItsWayMs;
  std::int64_t end = 0;
  if (first_answer_at_ == 0) {
    end = first_wait_end_;
  } else if (cursor_.size() == 1) {
    end = on_its_way_end;
  } else {
    end = first_answer_at_ + kSettleMs;
  }
  if (type_pending_) end = std::max(end, type_promised_ ? on_its_way_end : first_wait_end_);
  return std::max<std::int64_t>(0, end - now);
}

void TelnetLine::Opened() {
  for (const std::uint8_t b : {kTelnetIac, kTelnetWill, kTelnetOptionEcho, kTelnetIac, kTelnetWill, kTelnetOptionSga,
                               kTelnetIac, kTelnetDo, kTelnetOptionNaws}) {
    QueueByte(b);
  }
  if (Choice() != CharsetChoice::kAsk && Choice() != CharsetChoice::kAskTypeOnly) {
    Flush();
    return;
  }
  for (const std::uint8_t b : {kTelnetIac, kTelnetDo, kTelnetOptionTerminalType, kTelnetIac, kTelnetSb,
                               kTelnetOptionTerminalType, kTerminalTypeSend, kTelnetIac, kTelnetSe}) {
    QueueByte(b);
  }
  probing_ = Choice() == CharsetChoice::kAsk;
  if (probing_) {
    for (const char c : kCursorProbe) QueueByte(static_cast<std::uint8_t>(c));
  }
  Flush();
  asking_ = true;
  opening_ = true;
  type_pending_ = true;
  asked_at_ = NowMs();
  first_wait_end_ = asked_at_ + kTerminalTypeWaitMs;
  while (Carrier()) {
    const std::int64_t left = WaitLeft();
    if (left <= 0) break;
    const std::int64_t before = NowMs();
    // A poll that sees nothing while the clock stands still ends the wait, so such a
    // clock cannot hold the door here.
    if (!ReadInput(static_cast<int>(left)) && NowMs() == before) break;
  }
  opening_ = false;
  Decide();
  switched_ = false;  // nothing has reached the caller's screen yet
}

void TelnetLine::Decide() {
  if (!asking_) return;
  bool utf8 = Utf8();
  const int moved = cursor_.size() >= 2 && cursor_[1].row == cursor_[0].row ? cursor_[1].column - cursor_[0].column : 0;
  if (moved == 1 || moved == 2) {
    utf8 = moved == 1;
  } else if (!terminal_type_.empty()) {
    utf8 = Utf8TerminalType(terminal_type_);
  }
  if (utf8 == Utf8()) return;
  SetUtf8(utf8);
  if (!opening_) switched_ = true;
}

void TelnetLine::Reported(const CursorReport& report) {
  if (first_answer_at_ == 0) first_answer_at_ = NowMs();
  cursor_.push_back(report);
  if (cursor_.size() == 2) {
    late_pending_ = false;
    Decide();
  }
}

void TelnetLine::Answered(const TelnetAnswer& answer, bool type_in_same_read) {
  if (asking_ && first_answer_at_ == 0) first_answer_at_ = NowMs();
  if (answer.option == kTelnetOptionNaws && answer.verb == kTelnetSb && answer.data.size() >= 4) {
    const auto byte = [&](std::size_t i) { return static_cast<int>(static_cast<std::uint8_t>(answer.data[i])); };
    window_ = {byte(0) * 256 + byte(1), byte(2) * 256 + byte(3)};
    return;
  }
  if (!asking_ || !type_pending_ || answer.option != kTelnetOptionTerminalType) return;
  if (answer.verb == kTelnetWill) {
    type_promised_ = true;
    // A client that took the SEND for early (before it had agreed) answers this one.
    if (!type_in_same_read) {
      for (const std::uint8_t b :
           {kTelnetIac, kTelnetSb, kTelnetOptionTerminalType, kTerminalTypeSend, kTelnetIac, kTelnetSe}) {
        QueueByte(b);
      }
      Flush();
    }
  } else if (answer.verb == kTelnetWont) {
    type_pending_ = false;
  } else if (answer.verb == kTelnetSb && !answer.data.empty() && answer.data[0] == kTerminalTypeIs) {
    terminal_type_ = answer.data.substr(1);
    type_pending_ = false;
    if (!opening_) {
      late_pending_ = true;
      late_at_ = NowMs();
    }
  }
}

std::string TelnetLine::SysopNote() const {
  const int ended = filter_.EndedSubnegotiations();
  if (ended == 0) return {};
  return SysopLine("the caller's telnet client sent " + std::to_string(ended) +
                   " subnegotiation(s) with no end; each was ended after " + std::to_string(kTelnetSubMost) + " bytes");
}

void TelnetLine::Decode(std::span<const std::uint8_t> raw, std::vector<std::uint8_t>& out) {
  const bool probing = Probing();
  if (!probing) reports_.Release(out);
  if (!probing) {
    filter_.Feed(raw, out);
  } else {
    std::vector<std::uint8_t> typed;
    filter_.Feed(raw, typed);
    reports_.Feed(typed, out);
    for (const CursorReport& report : reports_.TakeReports()) Reported(report);
  }
  const std::vector<TelnetAnswer> answers = filter_.TakeAnswers();
  const bool type_given = std::any_of(answers.begin(), answers.end(), [](const TelnetAnswer& a) {
    return a.option == kTelnetOptionTerminalType && a.verb == kTelnetSb;
  });
  for (const TelnetAnswer& answer : answers) Answered(answer, type_given);
}

}  // namespace zb
