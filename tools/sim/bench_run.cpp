/*
 * Times game ticks and plain frame copies in alternating blocks on one headless game, then reduces
 * each set of samples to its median. Both timers append to vectors owned by the run, and reserving
 * these beforehand keeps their growth from disturbing the measurement.
 */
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
  // Sorts the caller's samples in place and needs at least one. For an even count it takes the
  // upper of the two middle values: index 2 of 4.
  std::sort(samples.begin(), samples.end());
  return std::chrono::duration<double, std::micro>(samples[samples.size() / 2]).count();
}

void TimeTicks(game::Game& game, std::int64_t count, std::vector<Clock::duration>& times) {
  for (std::int64_t t = 0; t < count; ++t) {
    // Set again before every tick, and before the clock starts, so each sample begins with the
    // same request and can count.
    game.world.FireRequested = true;
    game.world.CansLeft = 3;
    const auto start = Clock::now();
    game.Timer1Timer();
    times.push_back(Clock::now() - start);
  }
}

// The floor: one clear and one whole-frame copy, the least a frame drawn afresh could cost.
void TimeFrames(gfx::Surface& imgWork, gfx::Surface& imgSpace, std::int64_t count,
                std::vector<Clock::duration>& times) {
  for (std::int64_t t = 0; t < count; ++t) {
    const auto start = Clock::now();
    imgWork.FillRect(0, 0, imgWork.Width(), imgWork.Height(), 0);
    imgSpace.BitBlt(0, 0, imgWork.Width(), imgWork.Height(), imgWork, 0, 0, gfx::Rop::SrcCopy);
    times.push_back(Clock::now() - start);
  }
}

}  // namespace

BenchResult RunBench(std::int64_t ticks, std::uint64_t seed, int width, int height,
                     const gfx::ResourceStore& store) {
  RecorderHost host;
  host.sound_checked = host.music_checked = false;
  HeadlessGame headless(host, seed, width, height, store);
  headless.FillSwarm();
  std::vector<Clock::duration> tick_times, frame_times;
  tick_times.reserve(static_cast<std::size_t>(ticks));
  frame_times.reserve(static_cast<std::size_t>(ticks));
  // Blocks of each in turn, so that a machine that gets busier or quieter meanwhile weighs on
  // both alike, while each block still runs warm.
  constexpr std::int64_t kBlock = 100;
  for (std::int64_t done = 0; done < ticks; done += kBlock) {
    // The last block is cut to what is left: 250 ticks run as 100, 100 and 50.
    const std::int64_t block = std::min(kBlock, ticks - done);
    TimeTicks(headless.game, block, tick_times);
    TimeFrames(headless.imgWork, headless.imgSpace, block, frame_times);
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
