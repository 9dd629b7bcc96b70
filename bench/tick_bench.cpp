// The cost of one tick of a full swarm with the real pictures, beside the cost of the
// frame's memory traffic (one clear plus one whole-frame copy): a tick should cost at most
// twice the latter.

#include <benchmark/benchmark.h>

#include "game/game.h"
#include "gfx/bitmap_resource.h"
#include "gfx/game_sprites.h"
#include "gfx/surface.h"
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
  game::Random random(1);
  gfx::Surface imgSpace(569, 385), imgWork;
  gfx::GameSprites sprites;
  sprites.Create(gfx::EmbeddedResources());
  game::Game game(host, random, sprites, imgWork, imgSpace);
  game.Activate();
  game.NewGame();
  game.world.LastActiveBee = 39;
  for (int i = 0; i < 40; ++i) {
    game.world.BeeKind[i] = static_cast<std::int16_t>(i % 6);
    game.world.BeeY[i] = random(325);
  }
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
