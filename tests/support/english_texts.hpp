// The shipped English catalogue, read from the source tree for tests that play in English.
#pragma once

#include "door/catalogue.hpp"

namespace zb::test {

// Fails the calling test when any entry keeps its Finnish text.
Catalogue EnglishTexts();

}  // namespace zb::test
