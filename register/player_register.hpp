// The player register: 1600 fixed slots of 40 bytes, held whole in memory in exactly the
// layout of the file zorbeln.usr (64000 bytes, no header, little-endian numbers).
//
//   offset  width  field
//   0       1      name length, 0-30
//   1       30     name characters (CP437); bytes past the length keep what they held
//   31      4      day stamp, signed: 0 free slot, 1 newcomer, else the day of the last
//                  daily allowance (10000*year + 100*month + day, low 16 bits)
//   35      4      score, signed
//   39      1      games left, unsigned
//
// Record n (1-1600) starts at byte 40*(n-1). A new register holds the empty record in
// every slot: length 30, the filler name DC..F9 hex, stamp 0, score 0, games left 0.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zb {

inline constexpr int kRecordCount = 1600;
inline constexpr int kRecordSize = 40;
inline constexpr int kRegisterSize = kRecordCount * kRecordSize;
inline constexpr std::size_t kNameWidth = 30;

class PlayerRegister {
 public:
  using Bytes = std::array<std::uint8_t, kRegisterSize>;

  // Every slot set to the empty record.
  void Clear();
  // One slot set to the empty record.
  void ClearSlot(int record);

  // The register from the first 64000 bytes of a file's contents; false, and nothing
  // changed, when there are fewer.
  bool Load(std::string_view file);
  // The 64000 bytes as the file holds them.
  std::string_view FileBytes() const;

  // The name length byte as stored: above 30 only in a file no Zorbelin wrote.
  std::uint8_t NameLength(int record) const;
  std::string Name(int record) const;               // at most 30
  void SetName(int record, std::string_view name);  // cut to 30
  std::int32_t DayStamp(int record) const;
  void SetDayStamp(int record, std::int32_t stamp);
  std::int32_t Score(int record) const;
  void SetScore(int record, std::int32_t score);
  std::uint8_t GamesLeft(int record) const;
  void SetGamesLeft(int record, std::uint8_t games);

  // First record from 1 up with this exact name and a day stamp above 0.
  std::optional<int> FindByName(std::string_view name) const;
  // First record from 1 up with day stamp 0.
  std::optional<int> FindFreeSlot() const;
  // Name, day stamp 1, games left 0, score 0.
  void Add(int record, std::string_view name);

  Bytes& Raw() { return bytes_; }
  const Bytes& Raw() const { return bytes_; }

 private:
  std::uint8_t* At(int record) { return bytes_.data() + (record - 1) * kRecordSize; }
  const std::uint8_t* At(int record) const { return bytes_.data() + (record - 1) * kRecordSize; }

  Bytes bytes_{};
};

// The day stamp of a date. The two days whose stamp would be a marker (0 or 1) get
// 65536 and 65537 instead, outside the range of every other day's stamp.
std::int32_t DayStampOf(int year, int month, int day);

}  // namespace zb
