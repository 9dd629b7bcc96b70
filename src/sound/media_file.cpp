#include "sound/media_file.h"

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
  // Opened without waiting: a FIFO is refused instead of blocking.
  const files::SmallFile file = files::ReadSmallFile(path, kMaxMediaFileBytes);
  if (file.fault != files::SmallFileFault::None) Refuse(path);
  return std::vector<std::uint8_t>(file.bytes.begin(), file.bytes.end());
}

}  // namespace zumbra::sound
