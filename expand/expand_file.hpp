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
// - a signature other than the expected one: "Unrecognized file format." on the local
//   console (never on the caller's line), destination left empty, exit code 1;
// - a code stream that ends before its end code (a cut-off file): treated like an
//   unrecognised file ("Unrecognized file format.", exit code 1) and the destination is
//   emptied again, so a partial text, whose last word may be a fragment, is never left
//   looking like a complete list. Decoding stops at the last byte delivered, so it never
//   reads past the data and never runs on without input.
#pragma once

#include <cstdint>
#include <string_view>

namespace zb {

class Console;

// The signature the next ExpandFile calls accept: low and high 16-bit words of the
// little-endian 32-bit value of the file's first four bytes. Kept until set again.
void SetExpectedSignature(std::uint16_t low, std::uint16_t high);

// Both names are CP437 texts of at most 255 characters, looked up as the door's files are
// (platform/files.hpp). On return the destination holds exactly the plain text.
void ExpandFile(Console& console, std::string_view source_cp437, std::string_view dest_cp437);

}  // namespace zb
