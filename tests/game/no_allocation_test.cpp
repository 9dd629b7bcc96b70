// A running game allocates nothing: every tick, every input and every kill works on the
// fixed tables alone, and so does recording it.

#include <atomic>
#include <cstdlib>
#include <new>

#include "game/game_driver.h"
#include "game_fixture.h"

namespace {
std::atomic<long> g_allocations{0};
}

// Replaces the allocator for the whole test program, so the count includes the test framework's
// own allocations and only a difference between two readings means anything. A request for zero
// bytes asks malloc for one, because malloc(0) may return null and that would be taken for a
// failure.
void* operator new(std::size_t size) {
  ++g_allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// Both forms of delete must use free, since the memory comes from malloc.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace zumbra::testing {
namespace {

// A host that records nothing, so that only the game itself could allocate.
class SilentHost : public sim::RecorderHost {
 public:
  void ShowCanIcons(std::int16_t) override {}
  void SetTimerEnabled(bool enabled) override { timer_enabled = enabled; }
  void SetPauseChecked(bool checked) override { pause_checked = checked; }
  void StartMusic() override {}
  void PlaySpraySound() override {}
  void PlayCanLostSound() override {}
  void StopEffectSounds() override {}
  void StopMusic() override {}
  void ConfineCursor() override {}
  void ReleaseCursor() override {}
  void ReleaseCapture() override {}
  void SetScoreCaption(std::string_view) override {}
  void ShowGameOverMessage(std::string_view) override {}
  void CheckHighScore(game::World&) override {}
  void FocusNewGame() override {}
};

TEST(NoAllocation, AWholeGameToItsEndAllocatesNothing) {
  SilentHost host;
  game::Random random(7);
  gfx::Surface imgSpace(569, 385), imgWork;
  BlockSprites sprites;
  game::Game game(host, random, sprites, imgWork, imgSpace);
  game::GameDriver driver(game, host, random);
  game::ReplayRecorder recorder;
  driver.SetRecorder(&recorder, nullptr);
  game.Activate();
  // Read only after the sprites, surfaces and recorder are built and the game is activated, so
  // that their setup does not count.
  const long before = g_allocations.load();
  driver.NewGame();
  // With all forty bees active, the cans should be lost, and the game ended, well within the tick
  // limit.
  game.world.LastActiveBee = 39;
  int ticks = 0;
  while (game.world.GameRunning && ticks < 200000) {
    // Sweeps x over 50 to 519, which stays clear of the edge bands.
    driver.MouseMove(static_cast<std::int16_t>(50 + (ticks * 37) % 470));
    if (ticks % 3 == 0) driver.KeyDown(game::VK_SPACE);
    if (ticks % 3 == 1) driver.KeyUp();
    driver.Tick();
    ++ticks;
  }
  EXPECT_FALSE(game.world.GameRunning) << "the game should end within the run";
  EXPECT_GT(game.world.Score, 0) << "the run should have scored kills";
  EXPECT_EQ(g_allocations.load() - before, 0);
  // Each pass makes exactly one driver tick, so the recording must end on the loop's own count.
  EXPECT_EQ(recorder.Recorded().final_tick, ticks) << "the whole game was recorded";
}

}  // namespace
}  // namespace zumbra::testing
