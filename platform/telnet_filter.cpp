// Telnet input filter state machine.
#include "platform/telnet_filter.hpp"

namespace zb {

void TelnetFilter::Command(std::uint8_t byte, std::vector<std::uint8_t>& out) {
  if (byte == kTelnetIac) {
    out.push_back(kTelnetIac);
    after_cr_ = false;
    state_ = State::kData;
  } else if (byte >= kTelnetWill) {
    state_ = State::kOption;
  } else if (byte == kTelnetSb) {
    state_ = State::kSub;
  } else {
    state_ = State::kData;  // NOP, GA, AYT, a stray SE ...: nothing for the door
  }
}

void TelnetFilter::Feed(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out) {
  for (const std::uint8_t byte : in) {
    switch (state_) {
      case State::kData:
        if (byte == kTelnetIac) {
          state_ = State::kCommand;
        } else if (after_cr_ && (byte == 0 || byte == '\n')) {
          after_cr_ = false;
        } else {
          after_cr_ = byte == '\r';
          out.push_back(byte);
        }
        break;
      case State::kCommand:
        Command(byte, out);
        break;
      case State::kOption:
        state_ = State::kData;
        break;
      case State::kSub:
        if (byte == kTelnetIac) state_ = State::kSubCommand;
        break;
      case State::kSubCommand:
        if (byte == kTelnetSe) {
          state_ = State::kData;
        } else if (byte == kTelnetIac) {
          state_ = State::kSub;  // an escaped FF inside the subnegotiation
        } else {
          // A broken subnegotiation: take this as a new command rather than staying deaf.
          Command(byte, out);
        }
        break;
    }
  }
}

}  // namespace zb
