// Key decoding for the sysop's terminal: escape sequences from one table, UTF-8 to CP437.
#include "platform/key_decoder.hpp"

#include <array>
#include <map>

#include "platform/cp437.hpp"

namespace zb {
namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kDelete = 0x7F;
constexpr std::size_t kLongestSequence = 16;  // longer unknown sequences are dropped
constexpr std::uint8_t kShiftTabScan = 15;
constexpr std::uint8_t kCtrlAtScan = 3;  // Ctrl-@ (byte 0) is an extended key on the PC

// A PC key's scan codes alone and with Shift, Ctrl and Alt.
struct PcKey {
  std::uint8_t plain, shift, ctrl, alt;
};

// How terminals send a key: a final letter after CSI or SS3 ("ESC [ A", "ESC O P"), a
// number before '~' ("ESC [ 15 ~"), or the Linux console's "ESC [ [ A". 0: the key has
// no such form.
struct KeyForms {
  PcKey key;
  char letter;
  std::array<int, 2> tilde_numbers;
  char console_letter;
};

// Shifted cursor keys give the same scan codes as plain ones on the PC.
constexpr std::array<KeyForms, 22> kKeys = {{
    {{59, 84, 94, 104}, 'P', {11, 0}, 'A'},  // F1
    {{60, 85, 95, 105}, 'Q', {12, 0}, 'B'},  // F2
    {{61, 86, 96, 106}, 'R', {13, 0}, 'C'},  // F3
    {{62, 87, 97, 107}, 'S', {14, 0}, 'D'},  // F4
    {{63, 88, 98, 108}, 0, {15, 0}, 'E'},    // F5
    {{64, 89, 99, 109}, 0, {17, 0}, 0},      // F6
    {{65, 90, 100, 110}, 0, {18, 0}, 0},     // F7
    {{66, 91, 101, 111}, 0, {19, 0}, 0},     // F8
    {{67, 92, 102, 112}, 0, {20, 0}, 0},     // F9
    {{68, 93, 103, 113}, 0, {21, 0}, 0},     // F10
    {{133, 135, 137, 139}, 0, {23, 0}, 0},   // F11
    {{134, 136, 138, 140}, 0, {24, 0}, 0},   // F12
    {{72, 72, 141, 152}, 'A', {0, 0}, 0},    // Up
    {{80, 80, 145, 160}, 'B', {0, 0}, 0},    // Down
    {{77, 77, 116, 157}, 'C', {0, 0}, 0},    // Right
    {{75, 75, 115, 155}, 'D', {0, 0}, 0},    // Left
    {{71, 71, 119, 151}, 'H', {1, 7}, 0},    // Home (xterm, then tmux/console, rxvt)
    {{79, 79, 117, 159}, 'F', {4, 8}, 0},    // End
    {{82, 82, 146, 162}, 0, {2, 0}, 0},      // Insert
    {{83, 83, 147, 163}, 0, {3, 0}, 0},      // Delete
    {{73, 73, 132, 153}, 0, {5, 0}, 0},      // Page Up
    {{81, 81, 118, 161}, 0, {6, 0}, 0},      // Page Down
}};

// The xterm modifier parameter m is 1 + (Shift 1, Alt 2, Ctrl 4); the PC gives Alt first.
std::uint8_t WithModifier(const PcKey& key, int m) {
  const int bits = m - 1;
  if (bits & 2) return key.alt;
  if (bits & 4) return key.ctrl;
  if (bits & 1) return key.shift;
  return key.plain;
}

using SequenceTable = std::map<std::string, std::uint8_t, std::less<>>;

SequenceTable BuildTable() {
  SequenceTable table;
  const std::string csi = "\x1b[";
  const std::string ss3 = "\x1bO";
  for (const KeyForms& k : kKeys) {
    if (k.letter != 0) {
      table[csi + k.letter] = k.key.plain;
      table[ss3 + k.letter] = k.key.plain;
      for (int m = 2; m <= 8; ++m) {
        table[csi + "1;" + std::to_string(m) + k.letter] = WithModifier(k.key, m);
        table[ss3 + std::to_string(m) + k.letter] = WithModifier(k.key, m);
      }
    }
    for (const int n : k.tilde_numbers) {
      if (n == 0) continue;
      table[csi + std::to_string(n) + "~"] = k.key.plain;
      for (int m = 2; m <= 8; ++m) {
        table[csi + std::to_string(n) + ";" + std::to_string(m) + "~"] = WithModifier(k.key, m);
      }
    }
    if (k.console_letter != 0) table[csi + "[" + k.console_letter] = k.key.plain;
  }
  table[csi + "Z"] = kShiftTabScan;
  return table;
}

const SequenceTable& Table() {
  static const SequenceTable table = BuildTable();
  return table;
}

bool StartsLongerEntry(const SequenceTable& table, const std::string& seq) {
  const auto it = table.lower_bound(seq);
  return it != table.end() && it->first.size() > seq.size() && it->first.compare(0, seq.size(), seq) == 0;
}

bool IsFinalByte(std::uint8_t b) { return b >= 0x40 && b <= 0x7E; }
bool IsParameterByte(std::uint8_t b) { return b >= 0x20 && b <= 0x3F; }

std::size_t Utf8Length(std::uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

void KeyDecoder::Feed(std::string_view bytes, std::deque<std::uint8_t>& keys) {
  for (const char c : bytes) FeedByte(static_cast<std::uint8_t>(c), keys);
}

void KeyDecoder::FeedByte(std::uint8_t byte, std::deque<std::uint8_t>& keys) {
  if (discarding_) {
    if (IsParameterByte(byte)) return;
    discarding_ = false;
    if (IsFinalByte(byte)) return;
  }
  if (pending_.empty()) {
    if (byte == kEsc || Utf8Length(byte) != 0) {
      pending_.push_back(static_cast<char>(byte));
    } else if (byte >= 0x80) {
      // a stray continuation or an invalid lead byte: not a key
    } else if (byte == kDelete) {
      keys.push_back(kBackspace);
    } else if (byte == 0) {
      keys.push_back(0);
      keys.push_back(kCtrlAtScan);
    } else {
      keys.push_back(byte);
    }
    return;
  }
  if (static_cast<std::uint8_t>(pending_[0]) == kEsc) {
    pending_.push_back(static_cast<char>(byte));
    ResolveEscape(keys);
    return;
  }
  if (byte >= 0x80 && byte <= 0xBF) {
    pending_.push_back(static_cast<char>(byte));
    ResolveUtf8(keys);
    return;
  }
  pending_.clear();  // a character cut short
  FeedByte(byte, keys);
}

void KeyDecoder::ResolveEscape(std::deque<std::uint8_t>& keys) {
  const SequenceTable& table = Table();
  if (const auto it = table.find(pending_); it != table.end()) {
    keys.push_back(0);
    keys.push_back(it->second);
    pending_.clear();
    return;
  }
  if (StartsLongerEntry(table, pending_)) return;

  const auto last = static_cast<std::uint8_t>(pending_.back());
  const char introducer = pending_[1];
  if (pending_.size() > 2 && (introducer == '[' || introducer == 'O')) {
    if (IsFinalByte(last)) {
      pending_.clear();  // a complete sequence for a key we do not have
      return;
    }
    if (IsParameterByte(last) && pending_.size() < kLongestSequence) return;
    if (IsParameterByte(last)) {
      pending_.clear();
      discarding_ = true;
      return;
    }
  }
  // Not a sequence: the ESC was the Esc key and the rest are keys of their own.
  const std::string rest = pending_.substr(1);
  pending_.clear();
  keys.push_back(kEsc);
  Feed(rest, keys);
}

void KeyDecoder::ResolveUtf8(std::deque<std::uint8_t>& keys) {
  if (pending_.size() < Utf8Length(static_cast<std::uint8_t>(pending_[0]))) return;
  std::size_t pos = 0;
  const std::optional<char32_t> cp = DecodeUtf8(pending_, pos);
  pending_.clear();
  if (!cp) return;
  // Only the upper half: a glyph of a control byte (such as U+2665 for byte 3) would
  // otherwise type a control key.
  const int byte = UnicodeToCp437(*cp);
  if (byte >= 0x80) keys.push_back(static_cast<std::uint8_t>(byte));
}

void KeyDecoder::Timeout(std::deque<std::uint8_t>& keys) {
  discarding_ = false;
  while (!pending_.empty()) {
    if (static_cast<std::uint8_t>(pending_[0]) != kEsc) {
      pending_.clear();
      return;
    }
    const std::string rest = pending_.substr(1);
    pending_.clear();
    keys.push_back(kEsc);
    Feed(rest, keys);
  }
}

}  // namespace zb
