// The hidden point sequence of the letter prompt: a marker that is not a letter, three
// capital letters and the marker again. The sysop sets it in the environment variable
// ZORBELIN_SEQUENCE; unset gives the built-in default, an empty value turns it off.
#pragma once

#include <string>

namespace zb {

inline constexpr const char* kHiddenSequenceVariable = "ZORBELIN_SEQUENCE";
inline constexpr const char* kDefaultHiddenSequence = "#ZRB#";

struct HiddenSequenceSetting {
  std::string sequence;  // five CP437 bytes, or empty: off
  std::string problem;   // why a set value was refused (the sequence is then off)
};

// `value` is the variable's UTF-8 text, or null when it is not set. Valid: exactly five
// characters, the first and last the same printable ASCII character that is not a
// letter, the three between them capitals A-Z, Ä, Å or Ö.
HiddenSequenceSetting ParseHiddenSequence(const char* value);

// The setting as the environment holds it now.
HiddenSequenceSetting HiddenSequenceFromEnvironment();

}  // namespace zb
