// The file expander: header check, block input, the decoding loop, block output.
#include "expand/expand_file.hpp"

#include <fcntl.h>

#include <cerrno>
#include <memory>
#include <string>

#include "expand/splay_decoder.hpp"
#include "expand/word_list_format.hpp"
#include "platform/dos_error.hpp"
#include "platform/files.hpp"

namespace zb {
namespace {

// Expands a compressed word list from one descriptor to another in blocks of kBlockSize. Both
// entry points open the source and pass it to Expand, which checks the header against this shared
// value and then lets DecodeCodeStream pull code bytes from FileSource and push plain bytes to
// FileSink. SetExpectedSignature therefore has to run before either of them.
std::uint32_t expected_signature = 0;

struct FileSource {
  int fd;
  std::string_view name;
  std::uint8_t* buffer;
  // Each call overwrites the previous block, which works because the decoder asks for more only
  // once it has consumed all of it. A return of 0 tells it the input is over.
  std::size_t Next(const std::uint8_t*& data) {
    const ssize_t n = ReadUpTo(fd, buffer, kBlockSize);
    if (n < 0) StopWithErrno(errno, name, "read", false);
    data = buffer;
    return static_cast<std::size_t>(n);
  }
};

struct FileSink {
  int fd;
  std::string_view name;
  void Write(const std::uint8_t* data, std::size_t size) {
    // The decoder also hands over an empty remainder, for instance when the end code directly
    // follows a full block.
    if (size > 0 && !WriteAll(fd, data, size)) StopWithErrno(errno, name, "write", true);
  }
};

FileDescriptor OpenSource(std::string_view source_cp437) {
  FileDescriptor source = OpenFile(ResolveFileName(source_cp437), O_RDONLY);
  if (!source.IsOpen()) StopWithErrno(errno, source_cp437, "open", false);
  return source;
}

ExpandResult Expand(FileDescriptor source, std::string_view source_cp437, int dest_fd, std::string_view dest_cp437) {
  const auto input = std::make_unique<std::uint8_t[]>(kBlockSize);
  const auto output = std::make_unique<std::uint8_t[]>(kBlockSize);

  std::uint8_t header[kHeaderSize];
  const ssize_t got = ReadUpTo(source.Get(), header, kHeaderSize);
  if (got < 0) StopWithErrno(errno, source_cp437, "read", false);
  // The negative case must be handled first: cast to size_t, -1 would be huge and pass as a full
  // header.
  if (static_cast<std::size_t>(got) < kHeaderSize)
    StopWithIoError(kIoReadShort, source_cp437, "read", "shorter than the 17-byte header");
  if (!HasExpectedSignature(header)) return ExpandResult::kUnrecognized;

  FileSource in{source.Get(), source_cp437, input.get()};
  FileSink out{dest_fd, dest_cp437};
  // Blocks decoded before the input ran out are already written by now, hence the emptying below.
  if (DecodeCodeStream(in, output.get(), kBlockSize, out) == DecodeEnd::kTruncated) {
    if (CurrentFiles().TruncateToEmpty(dest_fd) != 0) StopWithErrno(errno, dest_cp437, "write", true);
    return ExpandResult::kUnrecognized;
  }
  if (!source.Close()) StopWithErrno(errno, source_cp437, "close", false);
  return ExpandResult::kExpanded;
}

}  // namespace

void SetExpectedSignature(std::uint16_t low, std::uint16_t high) {
  // Widened before the shift, so a high word of 0x8000 or more cannot overflow int. Low 0x525A and
  // high 0x4E42 give 0x4E42525A.
  expected_signature = static_cast<std::uint32_t>(high) << 16 | low;
}

bool HasExpectedSignature(const std::uint8_t* header) {
  // Assembled byte by byte, so the host's byte order does not matter: 5A 52 42 4E gives
  // 0x4E42525A.
  const std::uint32_t signature = static_cast<std::uint32_t>(header[0]) | static_cast<std::uint32_t>(header[1]) << 8 |
                                  static_cast<std::uint32_t>(header[2]) << 16 |
                                  static_cast<std::uint32_t>(header[3]) << 24;
  return signature == expected_signature;
}

ExpandResult ExpandFile(std::string_view source_cp437, std::string_view dest_cp437) {
  // Opened before the destination, so a missing source stops the program while an existing
  // destination is still intact.
  FileDescriptor source = OpenSource(source_cp437);
  FileDescriptor dest = OpenFile(ResolveFileName(dest_cp437), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (!dest.IsOpen()) StopWithErrno(errno, dest_cp437, "create", true);
  const ExpandResult result = Expand(std::move(source), source_cp437, dest.Get(), dest_cp437);
  // Checked because a failed write may only be reported at close.
  if (!dest.Close()) StopWithErrno(errno, dest_cp437, "close", true);
  return result;
}

ExpandResult ExpandFileInto(std::string_view source_cp437, int dest_fd, std::string_view dest_cp437) {
  return Expand(OpenSource(source_cp437), source_cp437, dest_fd, dest_cp437);
}

}  // namespace zb
