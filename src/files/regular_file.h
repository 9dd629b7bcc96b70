#pragma once
// Reading a file that may have come from anywhere: opened without ever waiting on it, so a
// FIFO in its place is refused instead of blocking, and read only up to a limit. The readers of
// replays, tables, settings, sounds and the board's files share these.

#include <sys/stat.h>

#include <cstddef>
#include <optional>
#include <string>

#include "files/descriptor.h"

namespace zumbra::files {

// Opens path read-only without waiting (a FIFO opens at once) and fills info, which tells the
// caller whether it is a regular file; the descriptor is -1 when it does not open.
Descriptor OpenToRead(const std::string& path, struct stat& info);

// The rest of fd, at most limit + 1 bytes, so that more than limit tells a file too large
// without reading it all; nothing when a read fails.
std::optional<std::string> ReadAtMost(int fd, std::size_t limit);

// Which step of reading a small file failed, so that each reader can say it in its own words.
enum class SmallFileFault { None, NotOpened, NotRegular, NotRead, TooLarge };

struct SmallFile {
  SmallFileFault fault = SmallFileFault::None;
  std::string bytes;  // the whole file; empty on a fault
};

// Opens path without waiting, refuses anything but a regular file, reads it up to the limit
// and refuses it when it holds more, by its size or by what it gave. On NotOpened, errno is
// still the open's, so a caller can tell a missing file from one it may not read.
SmallFile ReadSmallFile(const std::string& path, std::size_t limit);

}  // namespace zumbra::files
