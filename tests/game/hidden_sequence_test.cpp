// The hidden point sequence setting: default, off, accepted and refused values.
#include "game/hidden_sequence.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/cp437.hpp"

namespace zb::test {
namespace {

struct SequenceCase {
  const char* value;     // null: the variable is not set
  const char* expected;  // UTF-8; empty: off
  bool refused;
};

const SequenceCase kSequences[] = {
    {nullptr, "#ZRB#", false},
    {"", "", false},
    {"!ABC!", "!ABC!", false},
    {"5XYZ5", "5XYZ5", false},
    {"*ÄÅÖ*", "*ÄÅÖ*", false},
    {"!ABC?", "", true},   // markers differ
    {"AABCA", "", true},   // a letter as marker
    {"!AbC!", "", true},   // lower case in the middle
    {"!A1C!", "", true},   // a digit in the middle
    {" ABC ", "", true},   // blank marker
    {"!ABCD!", "", true},  // six characters
    {"!AB!", "", true},    // four
    {"!A€C!", "", true},   // no such character in the code page
    {"\x01"
     "ABC\x01",
     "", true},
};

class HiddenSequenceValue : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(HiddenSequenceValue, IsAcceptedOrRefused) {
  const SequenceCase& c = GetParam();
  const HiddenSequenceSetting setting = ParseHiddenSequence(c.value);
  EXPECT_EQ(setting.sequence, Cp437(c.expected));
  if (c.refused) {
    EXPECT_NE(setting.problem.find("ZORBELIN_SEQUENCE"), std::string::npos) << setting.problem;
    EXPECT_NE(setting.problem.find("off"), std::string::npos) << setting.problem;
  } else {
    EXPECT_EQ(setting.problem, "");
  }
}

INSTANTIATE_TEST_SUITE_P(Values, HiddenSequenceValue, ::testing::ValuesIn(kSequences));

TEST(HiddenSequence, ReadsTheEnvironment) {
  ::setenv(kHiddenSequenceVariable, "%QWE%", 1);
  EXPECT_EQ(HiddenSequenceFromEnvironment().sequence, "%QWE%");
  ::unsetenv(kHiddenSequenceVariable);
  EXPECT_EQ(HiddenSequenceFromEnvironment().sequence, kDefaultHiddenSequence);
}

}  // namespace
}  // namespace zb::test
