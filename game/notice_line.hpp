// The notice line: shown on the play screen, the farewell screen and in both bulletins.
#pragma once

namespace zb {

// UTF-8 here; shown through Cp437(). At most 30 characters.
inline constexpr const char* kNoticeLineUtf8 = "Hirsipuupeli BBS-järjestelmiin";

inline constexpr const char* kVersionText = "1.04";

}  // namespace zb
