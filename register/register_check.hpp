// The soundness check of a register file: what a visit or the bulletins would trip over.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.hpp"

namespace zb {

// One line (UTF-8) per problem of the file's bytes, none when it is sound: the size, each
// record in use with a name longer than 30, a name the door never looks up (not
// upper-cased or with trailing spaces), a negative score, more games left than a day
// gives (when `most_games` is known), a day stamp that is no date or lies after `today`;
// a free slot holding points (the bulletins would end their list there); and every name
// held by two slots in use, of which the door only ever finds the first.
// `file` may be the file's first bytes only (no more than a register holds is read): then
// `file_size` gives the whole file's size.
std::vector<std::string> RegisterProblems(std::string_view file, CivilDate today,
                                          std::optional<int> most_games = std::nullopt,
                                          std::optional<std::uint64_t> file_size = std::nullopt);

}  // namespace zb
