// The version shown on the farewell screen and in both bulletins. The notice line beside
// it is a text of the catalogue (Text::kNoticeLine).
#pragma once

namespace zb {

inline constexpr const char* kVersionText = "1.04";

}  // namespace zb
