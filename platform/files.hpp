// The door's files on Linux: names looked up as the old platform did (case-insensitively,
// in the current folder or the path given), whole-file reads and writes that stop the
// program with the DOS I/O error number on failure, and an atomic replace.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zb {

// The host path of a file named in CP437 (non-ASCII bytes become their UTF-8 glyphs).
// The exact spelling is used when it exists; otherwise the first case-insensitive
// match in the same folder; otherwise the spelling with its last component in lower
// case (the name a newly created file gets).
std::string ResolveFileName(std::string_view cp437_name);

// The whole file, or nullopt with errno set.
std::optional<std::string> TryReadFile(const std::string& host_path);

// The whole file; a failure stops the program with its I/O error ("open"/"read").
std::string ReadFileOrStop(std::string_view cp437_name);

// Writes `data` to a temporary file beside `host_path`, fsyncs it and renames it over
// `host_path`, keeping the old file's permission bits. On failure the old file is left
// as it was, the temporary file removed, and the program stopped with its I/O error.
void ReplaceFileAtomically(const std::string& host_path, std::string_view data,
                           std::string_view cp437_name_for_messages);

// Writes all of data to fd, coping with short writes and EINTR; false with errno set.
bool WriteAll(int fd, const void* data, std::size_t size);

}  // namespace zb
