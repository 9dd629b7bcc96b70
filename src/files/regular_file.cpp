#include "files/regular_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <utility>

namespace zumbra::files {

Descriptor OpenToRead(const std::string& path, struct stat& info) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0 && ::fstat(fd, &info) != 0) {
    ::close(fd);
    return Descriptor(-1);
  }
  return Descriptor(fd);
}

// The buffer grows with what arrives: a limit far above the usual file (the media files'
// 64 MB) costs neither the time nor the memory of filling that much in advance.
std::optional<std::string> ReadAtMost(int fd, std::size_t limit) {
  constexpr std::size_t kFirstBuffer = 64 * 1024;
  std::string bytes(std::min(limit + 1, kFirstBuffer), '\0');
  std::size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) {
      if (filled == limit + 1) break;
      bytes.resize(std::min(limit + 1, bytes.size() * 2));
    }
    const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  bytes.resize(filled);
  return bytes;
}

SmallFile ReadSmallFile(const std::string& path, std::size_t limit) {
  struct stat info {};
  const Descriptor file = OpenToRead(path, info);
  if (file.get() < 0) return {SmallFileFault::NotOpened, {}};
  if (!S_ISREG(info.st_mode)) return {SmallFileFault::NotRegular, {}};
  // A size past the limit is refused before reading; one that grew since is caught after.
  if (static_cast<std::uint64_t>(info.st_size) > limit) return {SmallFileFault::TooLarge, {}};
  std::optional<std::string> bytes = ReadAtMost(file.get(), limit);
  if (!bytes) return {SmallFileFault::NotRead, {}};
  if (bytes->size() > limit) return {SmallFileFault::TooLarge, {}};
  return {SmallFileFault::None, std::move(*bytes)};
}

}  // namespace zumbra::files
