// The program's Linux-style options ("--help", "--version", "--check"): looked at before the door
// start-up, in this one place, so every double-dash option stands beside the others.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace zb {

inline constexpr int kLongOptionUsageError = 2;

// When the command line holds a double-dash option this program answers, writes its
// answer to `out` and gives the exit code (--help before --version before --check, each
// wherever it stands); an unknown double-dash word is named on stderr with exit code 2;
// nullopt leaves the command line to the door.
std::optional<int> RunLongOption(const std::vector<std::string>& args, std::FILE* out);

// The --help text.
std::string HelpText();

}  // namespace zb
