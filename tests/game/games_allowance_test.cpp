// The games a caller is granted: the allowance's low 8 bits, never fewer than three, and
// the newcomer's bonus stopping at the byte's top. The visit, --check and zorbeln-reg
// check all take these answers.
#include "game/games_allowance.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "game/settings.hpp"

namespace zb {
namespace {

TEST(GamesAllowance, FloorCutAndBonusTogether) {
  struct Case {
    const char* token;  // line 2 of the settings
    int a_day;          // -1: the allowance is no number
    int most;
  };
  const Case cases[] = {
      {"5", 5, 7},       {"0", 3, 5},       {"2", 3, 5},   {"3", 3, 5},     {"-1", 255, 255},
      {"253", 253, 255}, {"254", 254, 255}, {"258", 3, 5}, {"300", 44, 46}, {"x5", -1, -1},
  };
  for (const Case& c : cases) {
    const Settings settings = ParseSettings(std::string("Zorbelin\r\n") + c.token + "\r\n");
    const std::optional<int> most = MostGamesARecordHolds(settings);
    if (c.a_day < 0) {
      EXPECT_FALSE(most.has_value()) << c.token;
      continue;
    }
    ASSERT_TRUE(settings.daily_allowance.has_value()) << c.token;
    const std::uint8_t a_day = GamesADay(*settings.daily_allowance);
    EXPECT_EQ(a_day, c.a_day) << c.token;
    EXPECT_EQ(WithNewcomerBonus(a_day), c.most) << c.token;
    EXPECT_EQ(most, c.most) << c.token;
  }
}

}  // namespace
}  // namespace zb
