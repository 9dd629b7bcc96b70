// Feeds arbitrary bytes to the replay reader as a file's text, then watches whatever it
// accepts on a headless game, tick by tick to the replay's end or a few thousand ticks, and
// hands the same text to the board's judge. Only ReplayError may come out of reading and
// nothing out of watching or judging; any read or write outside a buffer, any overflow, an
// accepted game whose score is not the watched one, is a finding.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "game/game_driver.h"
#include "game/replay.h"
#include "gfx/bitmap_resource.h"
#include "headless_game.h"
#include "recorder_host.h"
#include "verify/verify.h"

namespace {

// Enough to reach the checks, kills and lost cans of a short game; a full-length replay
// would spend the fuzzer's time on ticks the reader never sees.
constexpr std::int32_t kMaxWatchedTicks = 3000;

// The world the watched game ended in, for the judge's score to be held to.
zumbra::game::World Watch(const zumbra::game::Replay& replay) {
  zumbra::sim::RecorderHost host;
  zumbra::sim::HeadlessGame headless(host, 0, replay.width, replay.height,
                                     zumbra::gfx::EmbeddedResources(), false);
  zumbra::game::GameDriver driver(headless.game, host, headless.random);
  driver.Watch(replay);
  while (driver.Watching() && driver.TickCount() < kMaxWatchedTicks) driver.Tick();
  return driver.WatchedWorld();
}

// A day the fuzzer can reach: its date and a plain state.
// Today's swarm, and yesterday's still open to games at least 500 ticks long.
const zumbra::verify::DailySwarm kDays[] = {
    {"2026-12-24", {0x0123456789abcdefu, 0xfedcba9876543211u}},
    {"2026-12-23", {0x0123456789abcdefu, 0xfedcba9876543211u}, 500}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::istringstream in(text);
  zumbra::game::Replay replay;
  try {
    replay = zumbra::game::ReadReplay(in, size);
  } catch (const zumbra::game::ReplayError&) {
    zumbra::verify::VerifySubmission(text, kDays);
    return 0;
  }
  const zumbra::game::World end = Watch(replay);
  // The judge plays the whole game; only a short one is worth the fuzzer's time.
  if (replay.final_tick <= kMaxWatchedTicks) {
    const auto verdict = zumbra::verify::VerifySubmission(text, kDays);
    if (verdict.accepted && verdict.score != end.Score) std::abort();
  }
  return 0;
}
