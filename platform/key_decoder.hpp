// Turns the bytes a Linux terminal sends for keys into PC key codes: an ordinary key is its
// CP437 byte, an extended key (function, cursor and editing keys) is 0 then its scan code.
//
// Escape sequences come from one table built from the xterm, tmux/screen and Linux console
// forms (SS3 "ESC O P", CSI "ESC [ A", "ESC [ 15 ~", the console's "ESC [ [ A", and the
// xterm modifier forms "ESC [ 1 ; m A" / "ESC [ 15 ; m ~"). A lone ESC is told from the
// start of a sequence by time: the owner calls Timeout() when no byte followed within
// kEscapeTimeoutMs; the pending ESC then is the Esc key (27), and bytes after it are
// ordinary keys. Unknown sequences are dropped whole. UTF-8 characters that code page 437
// has become their byte (ä 84, Ä 8E); others, and control glyphs, are dropped.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace zb {

// Short enough that Esc feels immediate, long enough for a sequence that a terminal sends
// in one write to arrive whole even over ssh or tmux.
inline constexpr int kEscapeTimeoutMs = 25;

class KeyDecoder {
 public:
  // Appends the key codes of complete keys; an unfinished sequence stays pending.
  void Feed(std::string_view bytes, std::deque<std::uint8_t>& keys);

  // True while bytes wait for the rest of a sequence (or of a UTF-8 character).
  bool Pending() const { return !pending_.empty() || discarding_; }

  // No more bytes came: a pending ESC is the Esc key, what follows it ordinary keys; an
  // unfinished UTF-8 character is dropped.
  void Timeout(std::deque<std::uint8_t>& keys);

 private:
  void FeedByte(std::uint8_t byte, std::deque<std::uint8_t>& keys);
  void ResolveEscape(std::deque<std::uint8_t>& keys);
  void ResolveUtf8(std::deque<std::uint8_t>& keys);

  std::string pending_;
  bool discarding_ = false;  // inside an overlong unknown sequence, until its final byte
};

}  // namespace zb
