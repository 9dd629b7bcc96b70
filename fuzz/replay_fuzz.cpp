// Feeds arbitrary bytes to the replay reader as a file's text, then watches whatever it
// accepts on a headless game, tick by tick to the replay's end or a few thousand ticks. Only
// ReplayError may come out of reading and nothing out of watching; any read or write outside
// a buffer, any overflow, is a finding.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "game/game_driver.h"
#include "game/replay.h"
#include "gfx/bitmap_resource.h"
#include "headless_game.h"
#include "recorder_host.h"

namespace {

// Enough to reach the checks, kills and lost cans of a short game; a full-length replay
// would spend the fuzzer's time on ticks the reader never sees.
constexpr std::int32_t kMaxWatchedTicks = 3000;

void Watch(const zumbra::game::Replay& replay) {
  zumbra::sim::RecorderHost host;
  zumbra::sim::HeadlessGame headless(host, 0, replay.width, replay.height,
                                     zumbra::gfx::EmbeddedResources(), false);
  zumbra::game::GameDriver driver(headless.game, host, headless.random);
  driver.Watch(replay);
  while (driver.Watching() && driver.TickCount() < kMaxWatchedTicks) driver.Tick();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  zumbra::game::Replay replay;
  try {
    replay = zumbra::game::ReadReplay(in, size);
  } catch (const zumbra::game::ReplayError&) {
    return 0;
  }
  Watch(replay);
  return 0;
}
