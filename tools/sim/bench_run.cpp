#include "bench_run.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "headless_game.h"
#include "recorder_host.h"

namespace zumbra::sim {

namespace {

using Clock = std::chrono::steady_clock;

double MedianMicroseconds(std::vector<Clock::duration>& samples) {
  std::sort(samples.begin(), samples.end());
  return std::chrono::duration<double, std::micro>(samples[samples.size() / 2]).count();
}

}  // namespace

BenchResult RunBench(std::int64_t ticks, std::uint64_t seed, int width, int height,
                     const gfx::ResourceStore& store) {
  RecorderHost host;
  host.sound_checked = host.music_checked = false;
  HeadlessGame headless(host, seed, width, height, store);
  headless.FillSwarm();
  game::Game& game = headless.game;
  gfx::Surface& imgWork = headless.imgWork;
  gfx::Surface& imgSpace = headless.imgSpace;

  std::vector<Clock::duration> tick_times, frame_times;
  tick_times.reserve(static_cast<std::size_t>(ticks));
  frame_times.reserve(static_cast<std::size_t>(ticks));
  for (std::int64_t t = 0; t < ticks; ++t) {
    game.world.FireRequested = true;
    game.world.CansLeft = 3;
    const auto start = Clock::now();
    game.Timer1Timer();
    tick_times.push_back(Clock::now() - start);
  }
  for (std::int64_t t = 0; t < ticks; ++t) {
    const auto start = Clock::now();
    imgWork.FillRect(0, 0, width, height, 0);
    imgSpace.BitBlt(0, 0, width, height, imgWork, 0, 0, gfx::Rop::SrcCopy);
    frame_times.push_back(Clock::now() - start);
  }
  return {MedianMicroseconds(tick_times), MedianMicroseconds(frame_times)};
}

nlohmann::ordered_json BenchToJson(std::int64_t ticks, const BenchResult& r) {
  return {{"ticks", ticks},
          {"tick_median_us", r.tick_median_us},
          {"clear_copy_median_us", r.clear_copy_median_us},
          {"tick_to_clear_copy", r.tick_median_us / r.clear_copy_median_us}};
}

}  // namespace zumbra::sim
