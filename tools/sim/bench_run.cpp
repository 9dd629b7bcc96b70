#include "bench_run.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "game/game.h"
#include "gfx/game_sprites.h"
#include "gfx/surface.h"
#include "recorder_host.h"

namespace zumbra::sim {

namespace {

using Clock = std::chrono::steady_clock;

double MedianMicroseconds(std::vector<Clock::duration>& samples) {
  std::sort(samples.begin(), samples.end());
  return std::chrono::duration<double, std::micro>(samples[samples.size() / 2]).count();
}

// All 40 bees awake and spread over the field, every kind, so that every tick draws a
// full swarm; the can keeps firing and is never allowed to run out.
void FillSwarm(game::Game& game, game::Random& random) {
  game::World& w = game.world;
  w.LastActiveBee = w.LastBee;
  for (int i = 0; i <= w.LastBee; ++i) {
    w.BeeKind[i] = static_cast<std::int16_t>(i % game::kBeeKinds);
    w.BeeY[i] = random(game.PlayfieldHeight() - 60);
  }
}

}  // namespace

BenchResult RunBench(std::int64_t ticks, std::uint64_t seed, int width, int height,
                     const gfx::ResourceStore& store) {
  RecorderHost host;
  host.sound_checked = host.music_checked = false;
  game::Random random(seed);
  gfx::Surface imgSpace(width, height);
  gfx::Surface imgWork;
  gfx::GameSprites sprites;
  sprites.Create(store);
  game::Game game(host, random, sprites, imgWork, imgSpace);
  game.Activate();
  game.NewGame();
  FillSwarm(game, random);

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
