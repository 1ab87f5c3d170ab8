// The minutes left in words, as the chat heading shows them.
#include "door/time_left_wording.hpp"

#include <gtest/gtest.h>

#include "support/fakes.hpp"

namespace zb::test {
namespace {

struct WordingCase {
  const char* minutes_left_text;
  // Compared exactly, with the full stop that appears only when the phrase has hours or minutes:
  // 1440 gives a day without one.
  const char* phrase;
};

class TimeLeftWordingTable : public ::testing::TestWithParam<WordingCase> {};

TEST_P(TimeLeftWordingTable, Phrase) {
  DoorFixture f;
  f.door.minutes_left_text = GetParam().minutes_left_text;
  EXPECT_EQ(TimeLeftWording(f.door), GetParam().phrase);
}

// Weeks, days, hours and minutes are split off in turn: 65535 less 6 weeks (60480) is 5055, less 3
// days (4320) is 735, less 12 hours (720) is 15. When only two units are present, neighbours are
// joined by "and", while a skipped unit between them gives a comma, as in 1441, which has no
// hours. A count of 0, or no number, gives an empty phrase.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimeLeftWordingTable,
    ::testing::Values(WordingCase{"0", ""}, WordingCase{"1", "a minute."}, WordingCase{"45", "45 minutes."},
                      WordingCase{"60", "a hour."}, WordingCase{"61", "a hour and a minute."},
                      WordingCase{"125", "2 hours and 5 minutes."}, WordingCase{"1440", "a day"},
                      WordingCase{"1441", "a day, a minute."}, WordingCase{"1500", "a day and a hour."},
                      WordingCase{"1501", "a day, a hour and a minute."}, WordingCase{"2880", "2 days"},
                      WordingCase{"4323", "3 days, 3 minutes."}, WordingCase{"10080", "a week"},
                      WordingCase{"10140", "a week, a hour."}, WordingCase{"11520", "a week and a day"},
                      WordingCase{"65535", "6 weeks, 3 days, 12 hours and 15 minutes."},
                      // Read like the minute tick reads the text: blanks dropped, low 16 bits.
                      WordingCase{"45    ", "45 minutes."}, WordingCase{"65536", ""}, WordingCase{"65537", "a minute."},
                      WordingCase{"", ""}, WordingCase{"abc", ""}));

}  // namespace
}  // namespace zb::test
