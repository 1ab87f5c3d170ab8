// The telnet input filter: turns the byte stream of a telnet connection into the bytes
// the caller typed. Commands and option negotiations (including subnegotiations) are
// removed, IAC IAC gives FF, and the CR NUL / CR LF of a telnet line end give CR. The
// state carries over between reads, so a sequence split across two reads is still
// recognised. The caller's answers to the door's own questions (WILL/WONT of an option,
// a subnegotiation) are kept for the line to look at.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zb {

inline constexpr std::uint8_t kTelnetIac = 0xFF;
inline constexpr std::uint8_t kTelnetDont = 0xFE;
inline constexpr std::uint8_t kTelnetDo = 0xFD;
inline constexpr std::uint8_t kTelnetWont = 0xFC;
inline constexpr std::uint8_t kTelnetWill = 0xFB;
inline constexpr std::uint8_t kTelnetSb = 0xFA;
inline constexpr std::uint8_t kTelnetSe = 0xF0;
inline constexpr std::uint8_t kTelnetOptionEcho = 1;
inline constexpr std::uint8_t kTelnetOptionSga = 3;
inline constexpr std::uint8_t kTelnetOptionTerminalType = 24;

// A negotiation the caller sent: IAC verb option, or for a subnegotiation (verb SB) its
// option and the bytes up to IAC SE (IAC IAC as one FF), cut at kTelnetSubLimit.
struct TelnetAnswer {
  std::uint8_t verb = 0;
  std::uint8_t option = 0;
  std::string data;
};

inline constexpr std::size_t kTelnetSubLimit = 64;

// A subnegotiation that has not ended after this many bytes never will: a client's
// answers are a few dozen bytes. It is ended there, and the bytes after it are the
// caller's again.
inline constexpr std::size_t kTelnetSubMost = 1024;

class TelnetFilter {
 public:
  // Appends the caller's bytes found in `in` to `out`.
  void Feed(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out);
  // The negotiations seen since the last call, oldest first.
  std::vector<TelnetAnswer> TakeAnswers();
  // How many subnegotiations were ended at kTelnetSubMost so far.
  int EndedSubnegotiations() const { return ended_subs_; }

 private:
  enum class State : std::uint8_t {
    kData,
    kCommand,     // after IAC
    kOption,      // after IAC WILL/WONT/DO/DONT: the option byte follows
    kSub,         // inside IAC SB ... IAC SE
    kSubCommand,  // after IAC inside a subnegotiation
  };
  void Command(std::uint8_t byte, std::vector<std::uint8_t>& out);

  void DataByte(std::uint8_t byte, std::vector<std::uint8_t>& out);
  void SubByte(std::uint8_t byte);
  // True (the subnegotiation ended, back to data) when it has reached kTelnetSubMost.
  bool EndSubAtTheBound();

  State state_ = State::kData;
  std::uint8_t verb_ = 0;
  TelnetAnswer sub_;
  bool sub_started_ = false;   // the option byte of the subnegotiation has come
  std::size_t sub_bytes_ = 0;  // bytes of it so far, the option byte included
  int ended_subs_ = 0;
  std::vector<TelnetAnswer> answers_;
  bool after_cr_ = false;  // the last data byte was CR: a NUL or LF now belongs to it
};

}  // namespace zb
