// Code page 437 <-> Unicode. Texts inside the program are CP437 bytes in std::string;
// source literals are written in UTF-8 and turned into CP437 with Cp437().
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zb {

// The glyph of a CP437 byte as the PC screen shows it (control bytes as their symbols).
char32_t Cp437ToUnicode(std::uint8_t byte);

// The CP437 byte of a code point, or -1 when code page 437 has no such character.
int UnicodeToCp437(char32_t cp);

// Decodes one UTF-8 sequence at pos and advances pos; nullopt (pos advanced by one)
// for a malformed sequence: a stray continuation byte, a lead byte that starts nothing,
// a sequence cut short, an overlong form, a surrogate or a value above 10FFFF.
std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t& pos);

// UTF-8 text to CP437 bytes; a character CP437 lacks becomes '?'.
std::string Cp437(std::string_view utf8);

// UTF-8 text to CP437 bytes when CP437 has every character; otherwise nullopt, and
// `stop` (when given) is the offset of the first character that is malformed or missing.
std::optional<std::string> Cp437OfEvery(std::string_view utf8, std::size_t* stop = nullptr);

// CP437 bytes to UTF-8 text; bytes below 80 hex are kept as they are (control bytes stay
// control bytes), so the result is what a UTF-8 terminal should receive.
std::string Utf8FromCp437(std::string_view cp437);

// What a UTF-8 terminal should receive for one CP437 byte, as Utf8FromCp437 sends it:
// bytes below 80 hex as they are, the others as their glyph's two or three bytes.
struct Utf8Form {
  std::array<std::uint8_t, 3> bytes;
  std::size_t size;
};
Utf8Form Utf8OfCp437Byte(std::uint8_t byte);

// CP437 bytes to UTF-8 with every byte as its screen glyph (control bytes too).
std::string Utf8Glyphs(std::string_view cp437);

// The text with each control byte (00-1F and 7F) replaced by '?': a name from outside
// written where it reaches another terminal or a text file, so that it cannot send
// terminal commands or split a line.
std::string ControlBytesAsQuestionMarks(std::string_view cp437);

// True for a control byte: 00-1F and 7F.
constexpr bool IsControlByte(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b < 0x20 || b == 0x7F;
}

// True when any byte of `bytes` is a control byte.
bool HasControlBytes(std::string_view bytes);

// The text with every byte that is no printable ASCII (20-7E) replaced by '?': bytes from
// outside, of no known character set, shown to the sysop.
std::string PrintableAsciiOrQuestionMarks(std::string_view bytes);

}  // namespace zb
