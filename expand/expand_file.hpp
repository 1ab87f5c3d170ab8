// ExpandFile: turns a compressed word list (layout in expand/word_list_format.hpp) back
// into its plain bytes under a destination name. The expander knows nothing of words or
// lines: it turns a byte stream back into a byte stream.
//
// Order and failures:
// - the source is opened, then the destination created (an existing file is truncated),
//   then the 17-byte header read; so every stop after the open leaves an (empty or partial)
//   destination behind;
// - source missing or unreadable, destination not creatable, any read, write or close
//   failure: the program stops with the DOS I/O error number (a source shorter than the
//   header: 100, the short read);
// - a signature other than the expected one: the result is kUnrecognized, destination
//   left empty; the caller shows "Unrecognized file format." (kUnrecognizedText);
// - a code stream that ends before its end code (a cut-off file): treated like an
//   unrecognised file (kUnrecognized) and the destination is emptied again, so a partial
//   text, whose last word may be a fragment, is never left looking like a complete list.
//   Decoding stops at the last byte delivered, so it never reads past the data and never
//   runs on without input.
#pragma once

#include <cstdint>
#include <string_view>

namespace zb {

inline constexpr std::string_view kUnrecognizedText = "Unrecognized file format.";

enum class ExpandResult { kExpanded, kUnrecognized };

// The signature the next ExpandFile calls accept: low and high 16-bit words of the
// little-endian 32-bit value of the file's first four bytes. Kept until set again.
void SetExpectedSignature(std::uint16_t low, std::uint16_t high);
// True when the first four bytes of `header` hold the signature set.
bool HasExpectedSignature(const std::uint8_t* header);

// Both names are CP437 texts of at most 255 characters, looked up as the door's files are
// (platform/files.hpp). On kExpanded the destination holds exactly the plain text.
[[nodiscard]] ExpandResult ExpandFile(std::string_view source_cp437, std::string_view dest_cp437);

// The same into a file already open for writing (at its start, empty), named `dest_cp437`
// in messages; the descriptor stays open.
[[nodiscard]] ExpandResult ExpandFileInto(std::string_view source_cp437, int dest_fd, std::string_view dest_cp437);

}  // namespace zb
