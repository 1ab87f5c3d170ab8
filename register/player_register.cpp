// The player register in memory: field access and the find rules.
#include "register/player_register.hpp"

#include <cstring>

namespace zb {
namespace {

// Keeps the register as one byte array in the file's own layout and reads or writes each field
// straight in it, so loading and saving convert nothing. Numbers are assembled byte by byte, which
// gives little-endian on any host and needs no alignment. Record numbers are not range-checked, so
// callers must stay within 1 to 1600. The day stamp decides what the searches see: above 0 a
// player, 0 a free slot.
std::int32_t GetLe32(const std::uint8_t* p) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                   static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}

// Shifting the unsigned value keeps the bit pattern of negative numbers: -2 is stored as FE FF FF
// FF.
void PutLe32(std::uint8_t* p, std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
  p[3] = static_cast<std::uint8_t>(v >> 24);
}

// These offsets are the file format: 1 + 30 = 31, then two 4-byte numbers, and the last byte at 39
// completes the 40.
constexpr int kNameOffset = 1;
constexpr int kStampOffset = 31;
constexpr int kScoreOffset = 35;
constexpr int kGamesOffset = 39;

}  // namespace

void PlayerRegister::Clear() {
  for (int record = 1; record <= kRecordCount; ++record) ClearSlot(record);
}

void PlayerRegister::ClearSlot(int record) {
  std::uint8_t* p = At(record);
  std::memset(p, 0, kRecordSize);
  p[0] = kNameWidth;
  for (std::size_t i = 0; i < kNameWidth; ++i) p[kNameOffset + i] = static_cast<std::uint8_t>(0xDC + i);
}

// The fields are taken as they come, so a length byte above 30 or a negative stamp gets in.
bool PlayerRegister::Load(std::string_view file) {
  if (file.size() < bytes_.size()) return false;
  std::memcpy(bytes_.data(), file.data(), bytes_.size());
  return true;
}

// The view points into this object: later changes show through it, and it must not outlive the
// register.
std::string_view PlayerRegister::FileBytes() const {
  return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()};
}

std::uint8_t PlayerRegister::NameLength(int record) const { return At(record)[0]; }

std::string PlayerRegister::Name(int record) const {
  const std::uint8_t* p = At(record);
  // Without the cap, a stored length of 200 would read on through the stamp and into the next
  // records.
  const std::size_t length = p[0] > kNameWidth ? kNameWidth : p[0];
  return std::string(reinterpret_cast<const char*>(p + kNameOffset), length);
}

void PlayerRegister::SetName(int record, std::string_view name) {
  name = name.substr(0, kNameWidth);
  std::uint8_t* p = At(record);
  p[0] = static_cast<std::uint8_t>(name.size());
  // Writing "AL" over "ALBERT" leaves "BERT" behind the length 2, where neither Name nor
  // FindByName looks.
  std::memcpy(p + kNameOffset, name.data(), name.size());
}

std::int32_t PlayerRegister::DayStamp(int record) const { return GetLe32(At(record) + kStampOffset); }
void PlayerRegister::SetDayStamp(int record, std::int32_t stamp) { PutLe32(At(record) + kStampOffset, stamp); }
std::int32_t PlayerRegister::Score(int record) const { return GetLe32(At(record) + kScoreOffset); }
void PlayerRegister::SetScore(int record, std::int32_t score) { PutLe32(At(record) + kScoreOffset, score); }
std::uint8_t PlayerRegister::GamesLeft(int record) const { return At(record)[kGamesOffset]; }
void PlayerRegister::SetGamesLeft(int record, std::uint8_t games) { At(record)[kGamesOffset] = games; }

std::optional<int> PlayerRegister::FindByName(std::string_view name) const {
  for (int record = 1; record <= kRecordCount; ++record) {
    const std::uint8_t* p = At(record);
    // The match is exact, case included, so the caller must pass the name in its stored form.
    if (p[0] == name.size() && std::memcmp(p + kNameOffset, name.data(), name.size()) == 0 && DayStamp(record) > 0) {
      return record;
    }
  }
  return std::nullopt;
}

std::optional<int> PlayerRegister::FindFreeSlot() const {
  for (int record = 1; record <= kRecordCount; ++record) {
    // A negative stamp makes a slot neither free here nor visible to FindByName.
    if (DayStamp(record) == 0) return record;
  }
  return std::nullopt;
}

void PlayerRegister::Add(int record, std::string_view name) {
  SetName(record, name);
  // Stamp 1 is what takes the slot out of the free ones and lets FindByName see it.
  SetDayStamp(record, 1);
  SetGamesLeft(record, 0);
  SetScore(record, 0);
}

std::int32_t DayStampOf(int year, int month, int day) {
  const std::int64_t full = 10000LL * year + 100LL * month + day;
  // For 15 March 2024, 20240315 % 65536 gives 55227.
  const auto stamp = static_cast<std::int32_t>(full % 65536);
  return stamp <= 1 ? stamp + 65536 : stamp;
}

}  // namespace zb
