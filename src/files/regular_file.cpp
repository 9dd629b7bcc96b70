#include "files/regular_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace zumbra::files {

Descriptor OpenToRead(const std::string& path, struct stat& info) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0 && ::fstat(fd, &info) != 0) {
    ::close(fd);
    return Descriptor(-1);
  }
  return Descriptor(fd);
}

std::optional<std::string> ReadAtMost(int fd, std::size_t limit) {
  std::string bytes(limit + 1, '\0');
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  bytes.resize(filled);
  return bytes;
}

}  // namespace zumbra::files
