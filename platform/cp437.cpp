// Code page 437: the character set of the caller's terminal, the screen and every file.
#include "platform/cp437.hpp"

#include <algorithm>
#include <array>

namespace zb {
namespace {

// One row of 16 code points per row of the code page; 00 shows as a blank cell.
// clang-format off
constexpr std::array<char32_t, 256> kToUnicode = {
    // control glyphs 00-0F
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    // control glyphs 10-1F
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    // ASCII 20-2F
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    // ASCII 30-3F
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    // ASCII 40-4F
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    // ASCII 50-5F
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    // ASCII 60-6F
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    // ASCII 70-7E, house 7F
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    // accented letters 80-8F
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    // accented letters, currency 90-9F
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    // accented letters, punctuation A0-AF
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    // shades and box drawing B0-BF
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    // box drawing C0-CF
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    // box drawing and blocks D0-DF
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    // Greek and maths E0-EF
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    // maths, degree, bullet dots, square F0-FF
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};
// clang-format on

void AppendUtf8(std::string& out, char32_t cp) {
  // The length follows from the size of the code point: 7 bits fit one byte, 11 two, 16 three and
  // the rest four.
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    // U+00E4 becomes C3 A4: the top bits, 3, go into the lead byte and the low six, 24 hex, into
    // the continuation byte.
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

// Control bytes give their screen glyphs here, 01 giving U+263A, whereas UnicodeToCp437 keeps
// U+0001 as 01; the two are not exact inverses below 20 hex and at 7F.
char32_t Cp437ToUnicode(std::uint8_t byte) { return kToUnicode[byte]; }

int UnicodeToCp437(char32_t cp) {
  // ASCII, control characters included, is the same in both.
  if (cp < 0x80) return static_cast<int>(cp);
  // A glyph of the control range is found as well, so U+263A returns 01 and U+2302 returns 7F: the
  // result can be a control byte although the input was none.
  for (int b = 1; b < 256; ++b) {
    if (kToUnicode[static_cast<std::size_t>(b)] == cp) return b;
  }
  return -1;
}

// `pos` must lie inside the text, as the lead byte is read unchecked. Success moves it past the
// whole sequence, failure by a single byte, so a caller's loop always advances and picks up again
// at the very next byte.
std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t& pos) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  int extra = 0;
  char32_t cp = 0;
  char32_t least = 0;  // the smallest value this length may carry: below it, an overlong form
  if (lead < 0x80) {
    ++pos;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    cp = lead & 0x1F;
    least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    cp = lead & 0x0F;
    least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    cp = lead & 0x07;
    least = 0x10000;
  } else {
    // A continuation byte without a lead (80-BF) or a byte from F8 up ends here.
    ++pos;
    return std::nullopt;
  }
  // pos + extra is the index of the sequence's last byte. For E2 96 at the end of a text, 0 + 2 >=
  // 2 holds, so the reads below never pass the end.
  if (pos + static_cast<std::size_t>(extra) >= text.size()) {
    ++pos;
    return std::nullopt;
  }
  for (int i = 1; i <= extra; ++i) {
    const unsigned char c = byte(pos + static_cast<std::size_t>(i));
    // Only the lead byte is given up, so the byte that broke the sequence is decoded on its own:
    // C3 41 yields one failure and then 'A'.
    if ((c & 0xC0) != 0x80) {
      ++pos;
      return std::nullopt;
    }
    // Each continuation byte adds six bits: C3 A4 starts with 3 and becomes (3 << 6) | 24 hex = E4
    // hex.
    cp = (cp << 6) | (c & 0x3F);
  }
  // C0 AF would carry 2F, below the 80 hex that two bytes must reach, and is refused. So are the
  // surrogates and values past the end of Unicode, such as F4 90 80 80 (110000 hex).
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return std::nullopt;
  }
  pos += static_cast<std::size_t>(extra) + 1;
  return cp;
}

std::string Cp437(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const auto cp = DecodeUtf8(utf8, pos);
    const int b = cp ? UnicodeToCp437(*cp) : -1;
    out.push_back(static_cast<char>(b < 0 ? '?' : b));
  }
  return out;
}

// All or nothing: the first character that is malformed or has no code page byte ends the
// conversion, and `stop`, if given, receives its byte offset. On success `stop` is left as it was.
std::optional<std::string> Cp437OfEvery(std::string_view utf8, std::size_t* stop) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    // Kept because DecodeUtf8 moves `pos` even when it fails.
    const std::size_t at = pos;
    const auto cp = DecodeUtf8(utf8, pos);
    const int b = cp ? UnicodeToCp437(*cp) : -1;
    if (b < 0) {
      if (stop != nullptr) *stop = at;
      return std::nullopt;
    }
    out.push_back(static_cast<char>(b));
  }
  return out;
}

Utf8Form Utf8OfCp437Byte(std::uint8_t byte) {
  // Control bytes and plain ASCII stay themselves; only 80-FF need their glyphs, and
  // every one of those lies below 10000 hex.
  if (byte < 0x80) return {{byte, 0, 0}, 1};
  const char32_t cp = kToUnicode[byte];
  const auto continuation = [](char32_t bits) { return static_cast<std::uint8_t>(0x80 | (bits & 0x3F)); };
  // Byte 84 is U+00E4 and takes two bytes, C3 A4; byte DB is U+2588 and takes the three-byte form
  // below, E2 96 88.
  if (cp < 0x800) return {{static_cast<std::uint8_t>(0xC0 | (cp >> 6)), continuation(cp), 0}, 2};
  return {{static_cast<std::uint8_t>(0xE0 | (cp >> 12)), continuation(cp >> 6), continuation(cp)}, 3};
}

std::string Utf8FromCp437(std::string_view cp437) {
  std::string out;
  // A starting size only: box-drawing characters take three bytes each, and the string grows when
  // there are many.
  out.reserve(cp437.size() * 2);
  for (const char c : cp437) {
    const Utf8Form form = Utf8OfCp437Byte(static_cast<std::uint8_t>(c));
    // The size must be given, since shorter forms are padded with zero bytes that are not part of
    // the text.
    out.append(reinterpret_cast<const char*>(form.bytes.data()), form.size);
  }
  return out;
}

std::string ControlBytesAsQuestionMarks(std::string_view cp437) {
  std::string out(cp437);
  for (char& c : out)
    if (IsControlByte(c)) c = '?';
  return out;
}

bool HasControlBytes(std::string_view bytes) { return std::any_of(bytes.begin(), bytes.end(), IsControlByte); }

// Bytes are replaced one for one, so the length stays the same. The cast matters where char is
// signed: E4 would be negative there and never compare above 7F.
std::string PrintableAsciiOrQuestionMarks(std::string_view bytes) {
  std::string out(bytes);
  for (char& c : out)
    if (IsControlByte(c) || static_cast<unsigned char>(c) > 0x7F) c = '?';
  return out;
}

// Unlike Utf8FromCp437, this turns control bytes into their pictures: 01 becomes E2 98 BA, not 01.
// Byte 00 still comes out as a NUL, so a caller that wants a blank must handle it first, as
// AppendGlyph does.
std::string Utf8Glyphs(std::string_view cp437) {
  std::string out;
  for (const char c : cp437) AppendUtf8(out, kToUnicode[static_cast<std::uint8_t>(c)]);
  return out;
}

}  // namespace zb
