// Telnet input filter state machine.
#include "platform/telnet_filter.hpp"

namespace zb {

// Sorts a telnet stream byte by byte: Feed picks the handler by state, and a byte that breaks off
// a subnegotiation is handed on as data or as a new command, not lost. Answers queue up in order
// of arrival until TakeAnswers swaps them out.
void TelnetFilter::Command(std::uint8_t byte, std::vector<std::uint8_t>& out) {
  if (byte == kTelnetIac) {
    out.push_back(kTelnetIac);
    after_cr_ = false;
    state_ = State::kData;
  } else if (byte >= kTelnetWill) {
    // FF was handled above, so this takes FB to FE: WILL, WONT, DO and DONT.
    verb_ = byte;
    state_ = State::kOption;
  } else if (byte == kTelnetSb) {
    sub_ = TelnetAnswer{kTelnetSb, 0, {}};
    sub_started_ = false;
    sub_bytes_ = 0;
    state_ = State::kSub;
  } else {
    state_ = State::kData;  // NOP, GA, AYT, a stray SE ...: nothing for the door
  }
}

void TelnetFilter::DataByte(std::uint8_t byte, std::vector<std::uint8_t>& out) {
  if (byte == kTelnetIac) {
    state_ = State::kCommand;
  } else if (after_cr_ && (byte == 0 || byte == '\n')) {
    // CR LF leaves one CR; CR CR LF leaves two, as the second CR sets the flag again.
    after_cr_ = false;
  } else {
    after_cr_ = byte == '\r';
    out.push_back(byte);
  }
}

bool TelnetFilter::EndSubAtTheBound() {
  // Once 1024 bytes are taken, the next one ends it, and no answer is queued.
  if (sub_bytes_ < kTelnetSubMost) return false;
  ++ended_subs_;
  state_ = State::kData;
  return true;
}

void TelnetFilter::SubByte(std::uint8_t byte) {
  ++sub_bytes_;
  if (!sub_started_) {
    sub_.option = byte;
    sub_started_ = true;
  } else if (sub_.data.size() < kTelnetSubLimit) {
    // Bytes past kTelnetSubLimit are dropped here but still count towards the bound.
    sub_.data.push_back(static_cast<char>(byte));
  }
}

std::vector<TelnetAnswer> TelnetFilter::TakeAnswers() {
  std::vector<TelnetAnswer> taken;
  taken.swap(answers_);
  return taken;
}

void TelnetFilter::Feed(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out) {
  for (const std::uint8_t byte : in) {
    switch (state_) {
      case State::kData:
        DataByte(byte, out);
        break;
      case State::kCommand:
        Command(byte, out);
        break;
      case State::kOption:
        answers_.push_back({verb_, byte, {}});
        state_ = State::kData;
        break;
      case State::kSub:
        if (byte == kTelnetIac) {
          // IAC is tested before the bound, so an IAC SE right at it still completes the answer.
          state_ = State::kSubCommand;
        } else if (EndSubAtTheBound()) {
          DataByte(byte, out);
        } else {
          SubByte(byte);
        }
        break;
      case State::kSubCommand:
        if (byte == kTelnetSe) {
          // IAC SB IAC SE names no option and gives no answer.
          if (sub_started_) answers_.push_back(std::move(sub_));
          state_ = State::kData;
        } else if (byte == kTelnetIac) {
          if (EndSubAtTheBound()) {
            Command(byte, out);  // IAC IAC: the caller's FF
          } else {
            SubByte(byte);  // an escaped FF inside the subnegotiation
            state_ = State::kSub;
          }
        } else {
          // A broken subnegotiation: take this as a new command rather than staying deaf.
          Command(byte, out);
        }
        break;
    }
  }
}

}  // namespace zb
