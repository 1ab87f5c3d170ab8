// The visit's one uniform random generator, seeded once from the clock; the word draw
// and the groan of the play screen draw from it.
#pragma once

#include <cstdint>
#include <random>

namespace zb {

using Random = std::mt19937_64;

// A uniform whole number from lo to hi inclusive.
inline int UniformInt(Random& random, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); }

}  // namespace zb
