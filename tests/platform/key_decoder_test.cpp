// Key decoding: byte sequences from xterm, tmux and the Linux console to PC key codes.
#include "platform/key_decoder.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace zb::test {
namespace {

// One row checks the decoder at two moments: after the last chunk, and again after the timeout.
// "EscEsc" shows why both are needed: the second Esc proves the first was a key by itself, so 27
// comes out at once, while the second could still start a sequence and comes out only at the
// timeout.
struct DecodeCase {
  const char* name;
  // One string per Feed call, so a row with several strings proves that the decoder keeps a
  // half-read sequence or UTF-8 character between calls. A NUL byte needs the std::string(1, '\0')
  // form, because a plain literal would end at it and leave an empty chunk.
  std::vector<std::string> chunks;  // as separate reads
  // An extended key takes two entries, a 0 and then its code. Up is {0, 72}, while a typed 'H'
  // would be 72 alone, so a lost 0 turns a cursor key into a letter.
  std::vector<int> keys;            // right after the bytes
  // When this is not empty, the decoder must also report Pending() before the timeout. When it is
  // empty, the timeout must add nothing, but Pending() beforehand is left unchecked: a cut UTF-8
  // character may still be held there and yet give no key.
  std::vector<int> after_timeout;   // added when no more bytes come
};

// GoogleTest finds this through the namespace of DecodeCase, so it has to stay beside the type.
// Without it a failing row would be printed as raw bytes.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

// Widens the unsigned bytes to int so that they compare with the table's vectors. Code page 437
// letters keep their value this way: 0x84 becomes 132 and not a negative number.
std::vector<int> Codes(const std::deque<std::uint8_t>& keys) { return {keys.begin(), keys.end()}; }

class KeyDecoderCase : public ::testing::TestWithParam<DecodeCase> {};

// The queue is not emptied between the two comparisons, so the second one covers the whole output
// and also notices if the timeout changed keys already given.
TEST_P(KeyDecoderCase, GivesPcKeyCodes) {
  const DecodeCase& c = GetParam();
  KeyDecoder decoder;
  std::deque<std::uint8_t> keys;
  // One decoder takes all the chunks in order, and each call adds to the same queue. For
  // "SequenceSplitOverReads" the first two calls must add nothing and the third gives 0, 116.
  for (const std::string& chunk : c.chunks) decoder.Feed(chunk, keys);
  // Compared before Timeout is called, so a lone Esc given out too early fails here: its row
  // expects an empty list at this point and the 27 only afterwards.
  EXPECT_EQ(Codes(keys), c.keys);
  if (!c.after_timeout.empty()) {
    EXPECT_TRUE(decoder.Pending());
  }
  // Called for every row, also where the input was complete, since a timeout with nothing held
  // must not produce a key.
  decoder.Timeout(keys);
  std::vector<int> all = c.keys;
  // For "EscThenBracketAtTimeout" this is {} plus {27, '['}: the bytes held as a possible sequence
  // come out as the keys they are by themselves.
  all.insert(all.end(), c.after_timeout.begin(), c.after_timeout.end());
  EXPECT_EQ(Codes(keys), all);
  // Holds also where the timeout gives no key, as after an overlong sequence or half a character.
  // Anything still held would be joined to the next key the caller presses.
  EXPECT_FALSE(decoder.Pending());
}

// clang-format off
const DecodeCase kCases[] = {
    // Function keys in their xterm, vt220 and Linux console forms.
    {"F1Ss3", {"\x1bOP"}, {0, 59}, {}},
    {"F1Vt220", {"\x1b[11~"}, {0, 59}, {}},
    {"F1LinuxConsole", {"\x1b[[A"}, {0, 59}, {}},
    {"F4Ss3", {"\x1bOS"}, {0, 62}, {}},
    {"F5LinuxConsole", {"\x1b[[E"}, {0, 63}, {}},
    {"F5", {"\x1b[15~"}, {0, 63}, {}},
    {"F6", {"\x1b[17~"}, {0, 64}, {}},
    {"F10", {"\x1b[21~"}, {0, 68}, {}},
    {"F11", {"\x1b[23~"}, {0, 133}, {}},
    {"F12", {"\x1b[24~"}, {0, 134}, {}},
    {"ShiftF1", {"\x1b[1;2P"}, {0, 84}, {}},
    {"ShiftF1Konsole", {"\x1bO2P"}, {0, 84}, {}},
    {"CtrlF1", {"\x1b[1;5P"}, {0, 94}, {}},
    {"AltF1", {"\x1b[1;3P"}, {0, 104}, {}},
    {"ShiftF5", {"\x1b[15;2~"}, {0, 88}, {}},
    {"CtrlF10", {"\x1b[21;5~"}, {0, 103}, {}},
    {"ShiftF12", {"\x1b[24;2~"}, {0, 136}, {}},
    {"CtrlF12", {"\x1b[24;5~"}, {0, 138}, {}},
    {"AltCtrlF12AltWins", {"\x1b[24;7~"}, {0, 140}, {}},
    // Cursor and editing keys.
    {"UpCsi", {"\x1b[A"}, {0, 72}, {}},
    {"UpApplicationMode", {"\x1bOA"}, {0, 72}, {}},
    {"Down", {"\x1b[B"}, {0, 80}, {}},
    {"Right", {"\x1b[C"}, {0, 77}, {}},
    {"Left", {"\x1b[D"}, {0, 75}, {}},
    {"HomeXterm", {"\x1b[H"}, {0, 71}, {}},
    {"HomeTmux", {"\x1b[1~"}, {0, 71}, {}},
    {"HomeRxvt", {"\x1b[7~"}, {0, 71}, {}},
    {"EndXterm", {"\x1b[F"}, {0, 79}, {}},
    {"EndTmux", {"\x1b[4~"}, {0, 79}, {}},
    {"EndApplicationMode", {"\x1bOF"}, {0, 79}, {}},
    {"Insert", {"\x1b[2~"}, {0, 82}, {}},
    {"Delete", {"\x1b[3~"}, {0, 83}, {}},
    {"PageUp", {"\x1b[5~"}, {0, 73}, {}},
    {"PageDown", {"\x1b[6~"}, {0, 81}, {}},
    {"ShiftUpIsUp", {"\x1b[1;2A"}, {0, 72}, {}},
    {"CtrlLeft", {"\x1b[1;5D"}, {0, 115}, {}},
    {"CtrlShiftRight", {"\x1b[1;6C"}, {0, 116}, {}},
    {"CtrlHome", {"\x1b[1;5H"}, {0, 119}, {}},
    {"CtrlPageUp", {"\x1b[5;5~"}, {0, 132}, {}},
    {"CtrlDelete", {"\x1b[3;5~"}, {0, 147}, {}},
    {"AltPageDown", {"\x1b[6;3~"}, {0, 161}, {}},
    {"ShiftTab", {"\x1b[Z"}, {0, 15}, {}},
    // Plain keys.
    {"Enter", {"\r"}, {13}, {}},
    {"BackspaceDel", {"\x7f"}, {8}, {}},
    {"BackspaceCtrlH", {"\b"}, {8}, {}},
    {"Tab", {"\t"}, {9}, {}},
    {"CtrlCStaysForTheConsole", {"\x03"}, {3}, {}},
    {"CtrlAtIsExtended", {std::string(1, '\0')}, {0, 3}, {}},
    {"TextAroundASequence", {"ab\x1b[Ac"}, {'a', 'b', 0, 72, 'c'}, {}},
    // Esc: told from a sequence only by the timeout.
    {"LoneEscWaitsForTheTimeout", {"\x1b"}, {}, {27}},
    {"EscEsc", {"\x1b\x1b"}, {27}, {27}},
    {"EscThenLetter", {"\x1bx"}, {27, 'x'}, {}},
    {"EscThenBracketAtTimeout", {"\x1b["}, {}, {27, '['}},
    {"EscThenOAtTimeout", {"\x1bO"}, {}, {27, 'O'}},
    {"EscBeforeASequence", {"\x1b\x1b[B"}, {27, 0, 80}, {}},
    {"SequenceSplitOverReads", {"\x1b[", "1;5", "C"}, {0, 116}, {}},
    {"SequenceCutByAControlByte", {"\x1b[1\r"}, {27, '[', '1', 13}, {}},
    // Sequences for keys the PC does not have are dropped whole.
    {"UnknownTildeKey", {"\x1b[99~a"}, {'a'}, {}},
    {"KeypadFive", {"\x1b[Ea"}, {'a'}, {}},
    {"MouseReport", {"\x1b[<0;12;5Mz"}, {'z'}, {}},
    {"OverlongSequence", {"\x1b[" + std::string(40, '1') + "~b"}, {'b'}, {}},
    {"OverlongSequenceEndsAtTimeout", {"\x1b[" + std::string(40, '1')}, {}, {}},
    // UTF-8 letters to code page 437.
    {"SmallAUmlaut", {"ä"}, {0x84}, {}},
    {"SmallOUmlaut", {"ö"}, {0x94}, {}},
    {"SmallARing", {"å"}, {0x86}, {}},
    {"CapitalAUmlaut", {"Ä"}, {0x8E}, {}},
    {"CapitalOUmlaut", {"Ö"}, {0x99}, {}},
    {"CapitalARing", {"Å"}, {0x8F}, {}},
    {"EAcute", {"é"}, {0x82}, {}},
    {"BoxDrawing", {"═"}, {0xCD}, {}},
    {"CharacterSplitOverReads", {"\xc3", "\xa4"}, {0x84}, {}},
    {"EuroSignIsDropped", {"€a"}, {'a'}, {}},
    {"HeartGlyphDoesNotTypeCtrlC", {"♥a"}, {'a'}, {}},
    {"EmojiIsDropped", {"\xf0\x9f\x98\x80" "a"}, {'a'}, {}},
    {"StrayContinuationIsDropped", {"\x84" "a"}, {'a'}, {}},
    {"InvalidLeadIsDropped", {"\xff\xc0\xc1" "a"}, {'a'}, {}},
    {"OverlongLetterInThreeIsDropped", {"\xe0\x83\x84" "a"}, {'a'}, {}},
    {"OverlongLetterInFourIsDropped", {"\xf0\x80\x83\x84" "a"}, {'a'}, {}},
    {"OverlongBoxInFourIsDropped", {"\xf0\x82\x95\x90" "a"}, {'a'}, {}},
    {"CutCharacterThenLetter", {"\xc3" "a"}, {'a'}, {}},
    {"CutCharacterAtTimeout", {"\xe2\x82"}, {}, {}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Sequences, KeyDecoderCase, ::testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace zb::test
