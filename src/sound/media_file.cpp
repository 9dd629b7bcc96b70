#include "sound/media_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files/descriptor.h"
#include "sound/mci_error.h"

namespace zumbra::sound {
namespace {

[[noreturn]] void Refuse(const std::string& path) {
  throw EMCIDeviceError("Cannot open the media file " + path);
}

using files::Descriptor;

// Reads to the end in blocks; false on a read error or once the file passes the limit.
bool ReadToEnd(int fd, std::vector<std::uint8_t>& bytes) {
  constexpr std::size_t kBlock = 1 << 16;
  for (;;) {
    const std::size_t filled = bytes.size();
    bytes.resize(filled + kBlock);
    const ssize_t got = ::read(fd, bytes.data() + filled, kBlock);
    bytes.resize(filled + static_cast<std::size_t>(got > 0 ? got : 0));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 || bytes.size() > kMaxMediaFileBytes) return false;
    if (got == 0) return true;
  }
}

}  // namespace

std::vector<std::uint8_t> ReadMediaFile(const std::string& path) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below anyway.
  const Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0) Refuse(path);
  struct stat info {};
  if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
      static_cast<std::uint64_t>(info.st_size) > kMaxMediaFileBytes) {
    Refuse(path);
  }
  std::vector<std::uint8_t> bytes;
  bytes.reserve(static_cast<std::size_t>(info.st_size) + (1 << 16));
  if (!ReadToEnd(file.get(), bytes)) Refuse(path);
  return bytes;
}

}  // namespace zumbra::sound
