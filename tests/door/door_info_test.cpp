// The number conversions and the record's defaults.
#include "door/door_info.hpp"

#include <gtest/gtest.h>

#include "support/door_info_fields.hpp"

namespace zb {
namespace {

// Checks the text-to-number conversions in both directions and the values a fresh door record
// starts from. TextToLong gives 0 for text that is no number, while ParseLong keeps that case
// apart from a real zero. The numbers are 32-bit signed, and text beyond that range counts as no
// number instead of wrapping.
struct NumberCase {
  const char* text;
  std::int32_t value;
};

TEST(TextToLong, ConvertsTheNumberFormsAndGivesZeroForTheRest) {
  // Spaces are dropped wherever they stand, and a sign goes before the dollar. The range is judged
  // with the sign applied: $80000000 is one too many, but -$80000000 is the lowest value.
  const NumberCase cases[] = {
      {" 1 2 0 ", 120},
      {"-5", -5},
      {"+7", 7},
      {"$1F", 31},
      {"$1f", 31},
      {"-$10", -16},
      {"007", 7},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"2147483648", 0},  // one past the largest value
      {"-2147483649", 0},
      {"99999999999999999999", 0},
      {"$7FFFFFFF", 2147483647},
      {"$80000000", 0},
      {"-$80000000", -2147483647 - 1},
      {"$FFFFFFFF", 0},
      {"12a", 0},
      {"a12", 0},
      {"", 0},
      {"   ", 0},
      {"-", 0},
      {"+", 0},
      {"$", 0},
      {"-$", 0},
      {"+-5", 0},
      {"5-", 0},
      {"$G", 0},
      {"0x1F", 0},
      {"1F", 0},    // hex digits without the dollar
      {"12\t", 0},  // a tab is not a space
      {"1.5", 0},
  };
  for (const NumberCase& c : cases) EXPECT_EQ(TextToLong(c.text), c.value) << '"' << c.text << '"';
}

TEST(ParseLong, TellsAZeroFromNoNumber) {
  EXPECT_EQ(ParseLong("0"), 0);
  EXPECT_EQ(ParseLong("-$0"), 0);
  EXPECT_FALSE(ParseLong(""));
  EXPECT_FALSE(ParseLong("x"));
  // This is 2 to the power 32: keeping just the low 32 bits would make it a believable 0.
  EXPECT_FALSE(ParseLong("4294967296"));
}

TEST(LongToText, WritesDecimalWithoutFiller) {
  EXPECT_EQ(LongToText(0), "0");
  EXPECT_EQ(LongToText(1024), "1024");
  EXPECT_EQ(LongToText(-5), "-5");
  // The lowest value is spelled as a subtraction because 2147483648 alone does not fit a 32-bit
  // int.
  EXPECT_EQ(LongToText(-2147483647 - 1), "-2147483648");
  for (const std::int32_t v : {0, 1, -1, 65535, 2147483647, -2147483647 - 1}) EXPECT_EQ(TextToLong(LongToText(v)), v);
}

TEST(DoorInfoDefaults, ResetsEveryFieldToItsDefault) {
  DoorInfo info;
  info.user_name = "Somebody";
  info.com_port = 3;
  info.default_protocol = 'X';
  info.door32_comm_type = 2;
  DoorInfoDefaults(info);
  test::ExpectFields(test::FieldsOf(info), {
                                               {"bbs_name", "this BBS"},
                                               {"user_name", "John Doe"},
                                               {"location", "Nowhere"},
                                               {"home_phone", "000-000-0000"},
                                               {"data_phone", "000-000-0000"},
                                               {"password", ""},
                                               {"last_call_date", "00/00/00"},
                                               {"graphics_mode", "GR"},
                                               {"expiration_date", "99/99/99"},
                                               {"com_port", "0"},
                                               {"node_number", "1"},
                                               {"security_level", "10"},
                                               {"default_protocol", "Z"},
                                               {"conference_exited_from", "\\0"},
                                               {"flag_line5", "no"},
                                               {"flag_line6", "yes"},
                                               {"flag_line7", "no"},
                                               {"flag_line8", "yes"},
                                               {"flag_line9", "no"},
                                               {"door32_comm_type", "-1"},
                                           });
}

}  // namespace
}  // namespace zb
