// The register in memory: day stamps, the find rules and what storing a name touches.
#include "register/player_register.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform/cp437.hpp"

namespace zb::test {
namespace {

struct StampCase {
  int year, month, day;
  std::int32_t stamp;
};

TEST(DayStampOf, LowSixteenBitsWithTheMarkerDaysMovedOutOfRange) {
  const StampCase cases[] = {
      {2025, 6, 23, 65535}, {2025, 6, 24, 65536},  // 20250624 = 309 * 65536: would be the free-slot marker 0
      {2025, 6, 25, 65537},                        // would be the newcomer marker 1
      {2025, 6, 26, 2},     {2026, 12, 23, 10599}, {1999, 12, 31, 19991231 % 65536},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DayStampOf(c.year, c.month, c.day), c.stamp) << c.year << "-" << c.month << "-" << c.day;
  }
  // 20341201 - 20210129 = 2 * 65536: the same day as far as the register can tell.
  EXPECT_EQ(DayStampOf(2021, 1, 29), DayStampOf(2034, 12, 1));
}

class RegisterInMemory : public ::testing::Test {
 protected:
  void SetUp() override { players->Clear(); }
  std::unique_ptr<PlayerRegister> players = std::make_unique<PlayerRegister>();
};

TEST_F(RegisterInMemory, FindByNameSkipsFreeAndNegativeStampsAndTakesTheLowestMatch) {
  players->SetName(3, "KALLE");  // name without a stamp: a free slot
  players->SetName(5, "KALLE");
  players->SetDayStamp(5, -7);
  players->Add(9, "KALLE");
  players->Add(12, "KALLE");
  players->Add(4, "KALLEX");
  EXPECT_EQ(players->FindByName("KALLE"), 9);
  EXPECT_EQ(players->FindByName("KALL"), std::nullopt);
  EXPECT_EQ(players->FindFreeSlot(), 1);
}

TEST_F(RegisterInMemory, TheFillerNameIsNotFoundInAFreeSlot) {
  const std::string filler = Cp437("▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙");
  ASSERT_EQ(filler.size(), 30u);
  EXPECT_EQ(players->Name(1), filler);
  EXPECT_EQ(players->FindByName(filler), std::nullopt);
}

TEST_F(RegisterInMemory, AddStoresOnlyTheNameBytesAndResetsTheNumbers) {
  players->SetScore(2, 99);
  players->SetGamesLeft(2, 7);
  players->Add(2, "MATTI");
  const std::uint8_t* record = players->Raw().data() + 40;
  EXPECT_EQ(record[0], 5);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(record + 1), 5), "MATTI");
  for (int i = 6; i <= 30; ++i) EXPECT_EQ(record[i], 0xDC + i - 1) << "name byte " << i;
  EXPECT_EQ(players->DayStamp(2), 1);
  EXPECT_EQ(players->Score(2), 0);
  EXPECT_EQ(players->GamesLeft(2), 0);
  players->SetName(2, std::string(40, 'A'));
  EXPECT_EQ(players->Name(2), std::string(30, 'A'));
}

TEST_F(RegisterInMemory, NumbersAreLittleEndianSigned) {
  players->SetDayStamp(1, 65537);
  players->SetScore(1, -2);
  const std::uint8_t* record = players->Raw().data();
  EXPECT_EQ(record[31], 0x01);
  EXPECT_EQ(record[32], 0x00);
  EXPECT_EQ(record[33], 0x01);
  EXPECT_EQ(record[34], 0x00);
  EXPECT_EQ(record[35], 0xFE);
  for (int i = 36; i < 39; ++i) EXPECT_EQ(record[i], 0xFF);
  EXPECT_EQ(players->Score(1), -2);
}

TEST_F(RegisterInMemory, FindFreeSlotOnAFullRegisterFindsNone) {
  for (int record = 1; record <= kRecordCount; ++record) players->SetDayStamp(record, record == 800 ? -1 : 2);
  EXPECT_EQ(players->FindFreeSlot(), std::nullopt);
  players->SetDayStamp(1600, 0);
  EXPECT_EQ(players->FindFreeSlot(), 1600);
}

// A file's bytes in and out, one slot cleared, and a name length only a foreign file holds.
TEST_F(RegisterInMemory, LoadsFileBytesClearsOneSlotAndShowsTheStoredLength) {
  players->Add(7, "MATTI");
  players->SetScore(7, 12);
  players->Add(8, "LIISA");
  std::string file(players->FileBytes());
  ASSERT_EQ(file.size(), static_cast<std::size_t>(kRegisterSize));
  file[8 * kRecordSize] = 31;  // slot 9: a name length above the field
  auto loaded = std::make_unique<PlayerRegister>();
  EXPECT_FALSE(loaded->Load(file.substr(0, kRegisterSize - 1)));
  EXPECT_EQ(loaded->FileBytes(), std::string(kRegisterSize, '\0')) << "a short file changed the register";
  ASSERT_TRUE(loaded->Load(file + "tail"));
  EXPECT_EQ(loaded->FileBytes(), file);
  EXPECT_EQ(loaded->NameLength(7), 5);
  EXPECT_EQ(loaded->NameLength(9), 31);
  EXPECT_EQ(loaded->Name(9).size(), kNameWidth);

  loaded->ClearSlot(7);
  EXPECT_EQ(loaded->FindByName("MATTI"), std::nullopt);
  EXPECT_EQ(loaded->FindByName("LIISA"), 8);
  players->Clear();
  const auto slot = [](std::string_view bytes, int n) { return bytes.substr((n - 1) * kRecordSize, kRecordSize); };
  EXPECT_EQ(slot(loaded->FileBytes(), 7), slot(players->FileBytes(), 7)) << "not the empty record";
  EXPECT_EQ(slot(loaded->FileBytes(), 8), slot(file, 8)) << "its neighbour changed";
}

}  // namespace
}  // namespace zb::test
