#include "sound/media_file.h"

#include <sys/stat.h>

#include <optional>
#include <string>

#include "files/regular_file.h"
#include "sound/mci_error.h"

namespace zumbra::sound {
namespace {

[[noreturn]] void Refuse(const std::string& path) {
  throw EMCIDeviceError("Cannot open the media file " + path);
}

}  // namespace

std::vector<std::uint8_t> ReadMediaFile(const std::string& path) {
  struct stat info {};
  // Opened without waiting: a FIFO is refused below instead of blocking.
  const files::Descriptor file = files::OpenToRead(path, info);
  if (file.get() < 0 || !S_ISREG(info.st_mode) ||
      static_cast<std::uint64_t>(info.st_size) > kMaxMediaFileBytes) {
    Refuse(path);
  }
  const std::optional<std::string> bytes = files::ReadAtMost(file.get(), kMaxMediaFileBytes);
  if (!bytes || bytes->size() > kMaxMediaFileBytes) Refuse(path);
  return std::vector<std::uint8_t>(bytes->begin(), bytes->end());
}

}  // namespace zumbra::sound
