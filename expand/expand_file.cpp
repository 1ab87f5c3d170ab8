// The file expander: header check, block input, the decoding loop, block output.
#include "expand/expand_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

#include "door/console.hpp"
#include "expand/splay_decoder.hpp"
#include "expand/word_list_format.hpp"
#include "platform/cp437.hpp"
#include "platform/dos_error.hpp"
#include "platform/files.hpp"
#include "platform/program_exit.hpp"

namespace zb {
namespace {

std::uint32_t expected_signature = 0;

// Closes the descriptor on every way out, a stop included.
struct FileHandle {
  int fd = -1;
  ~FileHandle() {
    if (fd >= 0) ::close(fd);
  }
  // Closes now and reports the result.
  bool Close() {
    const int result = ::close(fd);
    fd = -1;
    return result == 0;
  }
};

// Reads up to `size` bytes, fewer only at the end of the file; -1 with errno on failure.
ssize_t ReadUpTo(int fd, std::uint8_t* data, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::read(fd, data + got, size - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(got);
}

struct FileSource {
  int fd;
  std::string_view name;
  std::uint8_t* buffer;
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
    if (size > 0 && !WriteAll(fd, data, size)) StopWithErrno(errno, name, "write", true);
  }
};

[[noreturn]] void StopUnrecognized(Console& console, std::string_view source_cp437) {
  console.WriteLn(Cp437("Unrecognized file format."));
  console.Flush();
  StopProgram(kExitRegisterFullOrBadList, "Zorbelin: " + Utf8FromCp437(source_cp437) + ": Unrecognized file format.");
}

}  // namespace

void SetExpectedSignature(std::uint16_t low, std::uint16_t high) {
  expected_signature = static_cast<std::uint32_t>(high) << 16 | low;
}

void ExpandFile(Console& console, std::string_view source_cp437, std::string_view dest_cp437) {
  const auto input = std::make_unique<std::uint8_t[]>(kBlockSize);
  const auto output = std::make_unique<std::uint8_t[]>(kBlockSize);

  FileHandle source{::open(ResolveFileName(source_cp437).c_str(), O_RDONLY | O_CLOEXEC)};
  if (source.fd < 0) StopWithErrno(errno, source_cp437, "open", false);
  FileHandle dest{::open(ResolveFileName(dest_cp437).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)};
  if (dest.fd < 0) StopWithErrno(errno, dest_cp437, "create", true);

  std::uint8_t header[kHeaderSize];
  const ssize_t got = ReadUpTo(source.fd, header, kHeaderSize);
  if (got < 0) StopWithErrno(errno, source_cp437, "read", false);
  if (static_cast<std::size_t>(got) < kHeaderSize)
    StopWithIoError(kIoReadShort, source_cp437, "read", "shorter than the 17-byte header");
  const std::uint32_t signature = static_cast<std::uint32_t>(header[0]) | static_cast<std::uint32_t>(header[1]) << 8 |
                                  static_cast<std::uint32_t>(header[2]) << 16 |
                                  static_cast<std::uint32_t>(header[3]) << 24;
  if (signature != expected_signature) StopUnrecognized(console, source_cp437);

  FileSource in{source.fd, source_cp437, input.get()};
  FileSink out{dest.fd, dest_cp437};
  if (DecodeCodeStream(in, output.get(), kBlockSize, out) == DecodeEnd::kTruncated) {
    if (::ftruncate(dest.fd, 0) != 0) StopWithErrno(errno, dest_cp437, "write", true);
    StopUnrecognized(console, source_cp437);
  }

  if (!source.Close()) StopWithErrno(errno, source_cp437, "close", false);
  if (!dest.Close()) StopWithErrno(errno, dest_cp437, "close", true);
}

}  // namespace zb
