// The rlogin start-up and window-size messages, byte by byte.
#include "platform/rlogin_protocol.hpp"

#include <utility>

namespace zb {
namespace {

// Routes each byte by phase: start-up fields first, then the caller's data with window-size
// messages cut out. The progress is kept in members, so a field or message split across two reads
// goes on where it stopped. Bytes that may begin a message are held back until a later byte
// settles it. A refusal is final: the bytes after it are dropped.
constexpr std::uint8_t kFf = 0xFF;
constexpr std::uint8_t kS = 's';

}  // namespace

void RloginProtocol::Refuse(std::string why) {
  phase_ = Phase::kRefused;
  fault_ = std::move(why);
}

void RloginProtocol::StartupByte(std::uint8_t byte) {
  const auto add = [this, byte](std::string& field, std::size_t most, const char* name) {
    // Tested before the byte is added: with a bound of 64, the 64th byte is kept and the 65th
    // refuses.
    if (field.size() >= most) {
      Refuse(std::string("the ") + name + " is longer than " + std::to_string(most) + " bytes");
      return;
    }
    field.push_back(static_cast<char>(byte));
  };
  switch (step_) {
    case Step::kLeadingNul:
      if (byte != 0) return Refuse("the start-up does not begin with a NUL");
      step_ = Step::kClientUser;
      return;
    case Step::kClientUser:
      if (byte == 0) {
        step_ = Step::kServerUser;
        return;
      }
      return add(startup_.client_user, kRloginUserMost, "client user");
    case Step::kServerUser:
      if (byte == 0) {
        step_ = Step::kTerminal;
        return;
      }
      return add(startup_.server_user, kRloginUserMost, "server user");
    case Step::kTerminal:
      if (byte != 0) return add(terminal_, kRloginTerminalMost, "terminal type");
      // Split at the first slash: "ansi/9600/x" gives "ansi" and "9600/x".
      if (const std::size_t slash = terminal_.find('/'); slash != std::string::npos) {
        startup_.terminal_type = terminal_.substr(0, slash);
        startup_.speed = terminal_.substr(slash + 1);
      } else {
        startup_.terminal_type = terminal_;
      }
      phase_ = Phase::kData;
      return;
  }
}

void RloginProtocol::DataByte(std::uint8_t byte, std::vector<std::uint8_t>& out) {
  switch (escape_) {
    case Escape::kNone:
      if (byte == kFf) {
        escape_ = Escape::kFf;
      } else {
        out.push_back(byte);
      }
      return;
    case Escape::kFf:
      if (byte == kFf) {
        escape_ = Escape::kFfFf;
        return;
      }
      out.push_back(kFf);
      escape_ = Escape::kNone;
      return DataByte(byte, out);
    case Escape::kFfFf:
      if (byte == kS) {
        escape_ = Escape::kFfFfS;
      } else if (byte == kFf) {
        // The state stays, since the last two FF may still open a message: FF FF FF 's' 's' gives
        // one FF, then a size.
        out.push_back(kFf);  // FF FF FF: the first one was the caller's
      } else {
        out.insert(out.end(), {kFf, kFf});
        escape_ = Escape::kNone;
        DataByte(byte, out);
      }
      return;
    case Escape::kFfFfS:
      if (byte == kS) {
        escape_ = Escape::kSize;
        size_bytes_ = 0;
        return;
      }
      out.insert(out.end(), {kFf, kFf, kS});
      escape_ = Escape::kNone;
      // Judged afresh, as this byte may be an FF that begins the next message.
      return DataByte(byte, out);
    case Escape::kSize:
      size_[size_bytes_++] = byte;
      if (size_bytes_ < sizeof size_) return;
      // Bytes 00 18 00 50 give 24 rows and 80 columns; the four pixel bytes are read only to keep
      // them out of the input. A newer size replaces one not yet taken.
      window_ = WindowSize{.columns = size_[2] << 8 | size_[3], .rows = size_[0] << 8 | size_[1]};
      escape_ = Escape::kNone;
      return;
  }
}

void RloginProtocol::Feed(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out) {
  for (const std::uint8_t byte : in) {
    if (phase_ == Phase::kRefused) return;
    if (phase_ == Phase::kStartup) {
      StartupByte(byte);
    } else {
      DataByte(byte, out);
    }
  }
}

void RloginProtocol::ForgetClientUser() {
  // Through a volatile pointer, so that the stores are not dropped as dead.
  volatile char* bytes = startup_.client_user.data();
  // Zeroed before clear(), which need not wipe the characters it drops.
  for (std::size_t i = 0; i < startup_.client_user.size(); ++i) bytes[i] = 0;
  startup_.client_user.clear();
}

std::optional<WindowSize> RloginProtocol::TakeWindow() { return std::exchange(window_, std::nullopt); }

}  // namespace zb
