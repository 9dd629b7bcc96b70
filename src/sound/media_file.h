#pragma once
// Reading a sound file whole, without ever waiting on it: only a regular file is read, so a
// FIFO, a device or a directory in a sound file's place fails at once like a missing file.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zumbra::sound {

// Far above any effect or tune of the game; a larger file is refused rather than read.
inline constexpr std::size_t kMaxMediaFileBytes = 64 << 20;

// The file's bytes. Throws EMCIDeviceError when path is missing, is not a regular file, cannot
// be read or is larger than kMaxMediaFileBytes.
std::vector<std::uint8_t> ReadMediaFile(const std::string& path);

}  // namespace zumbra::sound
