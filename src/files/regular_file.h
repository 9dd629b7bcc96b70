#pragma once
// Reading a file that may have come from anywhere: opened without ever waiting on it, so a
// FIFO in its place is refused instead of blocking, and read only up to a limit. The readers of
// replays, tables, settings and sounds share these.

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

}  // namespace zumbra::files
