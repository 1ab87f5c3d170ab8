// Telnet line: framing over the descriptor line, and the terminal-type question.
#include "platform/telnet_line.hpp"

#include "platform/terminal_type.hpp"

namespace zb {
namespace {

constexpr std::uint8_t kTerminalTypeIs = 0;
constexpr std::uint8_t kTerminalTypeSend = 1;

}  // namespace

TelnetLine::TelnetLine(int fd) : FdLine(fd, fd, "telnet:" + std::to_string(fd)) {}

void TelnetLine::SendFramed(std::uint8_t byte) {
  if (byte == kTelnetIac) QueueByte(kTelnetIac);
  QueueByte(byte);
}

void TelnetLine::Opened() {
  for (const std::uint8_t b : {kTelnetIac, kTelnetWill, kTelnetOptionEcho, kTelnetIac, kTelnetWill, kTelnetOptionSga}) {
    QueueByte(b);
  }
  if (Choice() != CharsetChoice::kAsk) {
    Flush();
    return;
  }
  for (const std::uint8_t b : {kTelnetIac, kTelnetDo, kTelnetOptionTerminalType}) QueueByte(b);
  Flush();
  asking_ = true;
  // A poll that sees nothing for the rest of the time ends the wait, so a clock that
  // stands still cannot hold the door here.
  const std::int64_t deadline = NowMs() + kTerminalTypeWaitMs;
  while (asking_ && Carrier()) {
    const std::int64_t left = deadline - NowMs();
    if (left <= 0 || !ReadInput(static_cast<int>(left))) break;
  }
  asking_ = false;
}

void TelnetLine::Answered(const TelnetAnswer& answer) {
  if (!asking_ || answer.option != kTelnetOptionTerminalType) return;
  if (answer.verb == kTelnetWill) {
    for (const std::uint8_t b :
         {kTelnetIac, kTelnetSb, kTelnetOptionTerminalType, kTerminalTypeSend, kTelnetIac, kTelnetSe}) {
      QueueByte(b);
    }
    Flush();
  } else if (answer.verb == kTelnetWont) {
    asking_ = false;
  } else if (answer.verb == kTelnetSb && !answer.data.empty() && answer.data[0] == kTerminalTypeIs) {
    terminal_type_ = answer.data.substr(1);
    SetUtf8(Utf8TerminalType(terminal_type_));
    asking_ = false;
  }
}

std::string TelnetLine::SysopNote() const {
  const int ended = filter_.EndedSubnegotiations();
  if (ended == 0) return {};
  return "Zorbelin: the caller's telnet client sent " + std::to_string(ended) +
         " subnegotiation(s) with no end; each was ended after " + std::to_string(kTelnetSubMost) + " bytes";
}

void TelnetLine::Decode(std::span<const std::uint8_t> raw, std::vector<std::uint8_t>& out) {
  filter_.Feed(raw, out);
  for (const TelnetAnswer& answer : filter_.TakeAnswers()) Answered(answer);
}

}  // namespace zb
