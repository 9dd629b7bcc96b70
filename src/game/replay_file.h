#pragma once
// Opening a replay file that anyone may have sent: only a regular file is read, so that a
// FIFO, a device or a folder is refused at once instead of blocking or never ending.

#include <string>

#include "game/replay.h"

namespace zumbra::game {

// Reads the replay at path. Raises EInOutError "Cannot open file PATH" when it cannot be
// opened, ReplayError when it is no regular file or no replay this program can play.
Replay ReadReplayFile(const std::string& path);

}  // namespace zumbra::game
