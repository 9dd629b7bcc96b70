// The judge's speed against the drawing tick, both measured in this run on one recorded game
// of 2,000 ticks, as long as the games the board's aim names: the judge's whole work per
// submitted tick (reading, rebuilding the start, playing undrawn) beside a tick of the same
// game watched drawn. Prints ticks per second of each as JSON.
//   verify-bench [ROUNDS]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/game_driver.h"
#include "game/replay.h"
#include "gfx/bitmap_resource.h"
#include "headless_game.h"
#include "long_player.h"
#include "recorded_game.h"
#include "recorder_host.h"
#include "runner.h"
#include "verify/verify.h"

namespace {

using namespace zumbra;
using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kSeed = 31;
constexpr std::int32_t kGameTicks = 2000;

// The scripted player of the tests loses its three cans to stingers by tick 717: it jumps
// the can along a fixed sweep whatever falls. The long player's game lasts.
game::Replay RecordGame() {
  sim::KeptReplay kept;
  sim::RunOptions run;
  run.seed = kSeed;
  run.width = verify::kBoardWidth;
  run.height = verify::kBoardHeight;
  run.ticks = kGameTicks;
  run.input = bench::LongGame(kSeed, kGameTicks);
  run.recorded = &kept;
  sim::Run(run, gfx::EmbeddedResources());
  if (kept.count != 1 || !kept.complete || kept.replay.final_tick != kGameTicks) {
    throw std::runtime_error("the long game's recording is not one whole game of " +
                             std::to_string(kGameTicks) + " ticks");
  }
  return kept.replay;
}

// Ticks per second of the judge over the whole text, `times` submissions of it.
double JudgeRate(const std::string& text, std::int32_t ticks, int times) {
  const auto start = Clock::now();
  for (int i = 0; i < times; ++i) {
    if (!verify::VerifySubmission(text, {}).accepted) std::abort();
  }
  const std::chrono::duration<double> took = Clock::now() - start;
  return ticks * static_cast<double>(times) / took.count();
}

// Ticks per second of the same game watched drawn, as the window plays it.
double DrawnRate(const game::Replay& replay) {
  sim::RecorderHost host;
  host.sound_checked = host.music_checked = false;
  sim::HeadlessGame headless(host, 0, replay.width, replay.height, gfx::EmbeddedResources(), false);
  game::GameDriver driver(headless.game, host, headless.random);
  driver.Watch(replay);
  const auto start = Clock::now();
  while (driver.Watching()) driver.Tick();
  const std::chrono::duration<double> took = Clock::now() - start;
  return replay.final_tick / took.count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  game::Replay replay;
  try {
    replay = RecordGame();
  } catch (const std::runtime_error& error) {
    std::fprintf(stderr, "verify-bench: %s\n", error.what());
    return 1;
  }
  const std::string text = sim::ReplayText(replay);
  // Rounds of each in turn, so that a machine that gets busier meanwhile weighs on both.
  std::vector<double> judge, drawn;
  for (int r = 0; r < rounds; ++r) {
    judge.push_back(JudgeRate(text, replay.final_tick, 10));
    drawn.push_back(DrawnRate(replay));
  }
  const double j = Median(judge), d = Median(drawn);
  std::printf(
      "{\"game_ticks\": %d, \"judge_ticks_per_s\": %.0f, \"drawn_ticks_per_s\": %.0f, "
      "\"judge_to_drawn\": %.2f}\n",
      replay.final_tick, j, d, j / d);
  return 0;
}
