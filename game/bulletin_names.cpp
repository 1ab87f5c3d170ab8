// Lines 4 and 6 of the settings file, read by DOS text rules.
#include "game/bulletin_names.hpp"

#include "platform/dos_text.hpp"
#include "platform/files.hpp"

namespace zb {

BulletinNames ReadBulletinNames() {
  const std::string data = ReadFileOrStop(kSettingsFileName);
  DosTextReader reader(data);
  BulletinNames names;
  for (int line = 1; line <= 6; ++line) {
    std::string text = reader.ReadLine();
    if (line == 4) names.ansi = std::move(text);
    if (line == 6) names.plain = std::move(text);
  }
  return names;
}

}  // namespace zb
