// The cost of one tick of a full swarm with the real pictures, beside the cost of the
// frame's memory traffic (one clear plus one whole-frame copy): a tick should cost at most
// 0.8 times the latter, which the test bench_tick_vs_floor holds it to.

#include <benchmark/benchmark.h>

#include "gfx/bitmap_resource.h"
#include "gfx/surface.h"
#include "headless_game.h"
#include "recorder_host.h"

namespace {

using namespace zumbra;

class QuietHost : public sim::RecorderHost {
 public:
  void ShowCanIcons(std::int16_t) override {}
  void SetScoreCaption(std::string_view) override {}
  void PlaySpraySound() override {}
  void PlayCanLostSound() override {}
};

void BM_FullSwarmTick(benchmark::State& state) {
  QuietHost host;
  host.sound_checked = host.music_checked = false;
  sim::HeadlessGame headless(host, 1, 569, 385, gfx::EmbeddedResources());
  headless.FillSwarm();
  game::Game& game = headless.game;
  for (auto _ : state) {
    game.world.FireRequested = true;
    game.world.CansLeft = 3;
    game.Timer1Timer();
  }
}
BENCHMARK(BM_FullSwarmTick);

void BM_ClearAndCopyFrame(benchmark::State& state) {
  gfx::Surface imgSpace(569, 385), imgWork(569, 385);
  for (auto _ : state) {
    imgWork.FillRect(0, 0, 569, 385, 0);
    imgSpace.BitBlt(0, 0, 569, 385, imgWork, 0, 0, gfx::Rop::SrcCopy);
    benchmark::DoNotOptimize(imgSpace.Row(0));
  }
}
BENCHMARK(BM_ClearAndCopyFrame);

void BM_DrawBee(benchmark::State& state) {
  gfx::Surface canvas(569, 385);
  const auto bee = gfx::TSprite::CreateFromResource("BEE6");
  for (auto _ : state) {
    bee->Draw(200, 150, 1, 52, canvas);
    benchmark::DoNotOptimize(canvas.Row(150));
  }
}
BENCHMARK(BM_DrawBee);

}  // namespace

BENCHMARK_MAIN();
