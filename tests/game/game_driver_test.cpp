// The driver records exactly what changes the world and nothing else, the check value depends
// on the world's values alone, and a watched game cannot be steered by the player.

#include <cstring>
#include <new>

#include "game/game_driver.h"
#include "game/world_check.h"
#include "game_fixture.h"
#include "recorded_game.h"

namespace zumbra::testing {
namespace {

using game::ReplayVerb;

class DriverTest : public GameTest {
 protected:
  DriverTest() { driver.SetRecorder(&recorder, &kept); }
  game::GameDriver driver{game, host, random};
  game::ReplayRecorder recorder{64, 8};
  sim::KeptReplay kept;
};

TEST(WorldCheck, IsTheSameOnEveryMachine) {
  // FNV-1a 64 of the 1040 zero bytes of an empty world, worked out by hand. A change here
  // means every replay made so far no longer checks.
  EXPECT_EQ(game::WorldCheck(game::World{}), 0x392519d0a519b465ULL);
}

TEST(WorldCheck, ReadsValuesNotMemory) {
  alignas(game::World) unsigned char bytes[sizeof(game::World)];
  std::memset(bytes, 0xA5, sizeof bytes);
  auto* dirty = new (bytes) game::World();  // padding keeps the 0xA5 bytes
  EXPECT_EQ(game::WorldCheck(*dirty), game::WorldCheck(game::World{}));
  dirty->SoundAvailable = true;
  dirty->EnteringHighScore = true;
  EXPECT_EQ(game::WorldCheck(*dirty), game::WorldCheck(game::World{}))
      << "the window's own flags are not part of the game";
  dirty->PoofFrame[game::kShotSlots - 1] = 1;
  EXPECT_NE(game::WorldCheck(*dirty), game::WorldCheck(game::World{}));
  dirty->~World();
}

TEST_F(DriverTest, RecordsEachInputWithTheTickItPreceded) {
  driver.NewGame();
  driver.MouseMove(100);
  driver.MouseMove(120);
  driver.Tick();
  driver.KeyDown(game::VK_DOWN);  // not the game's: changes nothing, not kept
  driver.KeyDown(game::VK_LEFT);
  driver.MouseMove(130);
  driver.Pause();
  driver.Pause();
  driver.MouseDown();
  driver.KeyUp();
  driver.Tick();
  driver.NewGame();
  ASSERT_EQ(kept.count, 1);
  EXPECT_TRUE(kept.complete);
  const std::vector<std::pair<std::int32_t, ReplayVerb>> expected = {
      {1, ReplayVerb::Move},  {2, ReplayVerb::Key},   {2, ReplayVerb::Move}, {2, ReplayVerb::Pause},
      {2, ReplayVerb::Pause}, {2, ReplayVerb::Press}, {2, ReplayVerb::KeyUp}};
  ASSERT_EQ(kept.replay.events.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(kept.replay.events[i].tick, expected[i].first) << i;
    EXPECT_EQ(kept.replay.events[i].verb, expected[i].second) << i;
  }
  EXPECT_EQ(kept.replay.events[0].arg, 120) << "the later move of a tick replaces the earlier";
  EXPECT_EQ(kept.replay.final_tick, 2);
}

TEST_F(DriverTest, AGameLongerThanTheRecorderIsMarkedIncomplete) {
  driver.NewGame();
  for (int i = 0; i < 70; ++i) driver.MouseDown();
  driver.EndRecording();
  ASSERT_EQ(kept.count, 1);
  EXPECT_FALSE(kept.complete);
  driver.EndRecording();
  EXPECT_EQ(kept.count, 1) << "a recording ends once";
}

TEST_F(DriverTest, AWatchedGameIgnoresThePlayerButNotPause) {
  driver.NewGame();
  for (int i = 0; i < 5; ++i) driver.Tick();
  driver.NewGame();
  const game::Replay replay = kept.replay;
  driver.Watch(replay);
  EXPECT_EQ(kept.count, 2) << "the game that watching interrupts is kept";
  const game::World before = w;
  EXPECT_TRUE(driver.KeyDown(game::VK_SPACE)) << "eaten, so it never presses a button";
  EXPECT_EQ(driver.MouseMove(5), 0);
  driver.MouseDown();
  driver.KeyUp();
  EXPECT_EQ(game::WorldCheck(w), game::WorldCheck(before));
  driver.Pause();
  EXPECT_FALSE(host.timer_enabled);
  driver.Pause();
  EXPECT_TRUE(host.timer_enabled);
  while (driver.Watching()) driver.Tick();
  EXPECT_EQ(driver.Verdict().outcome, game::WatchVerdict::Outcome::Matched);
  EXPECT_EQ(driver.TickCount(), 5);
  EXPECT_FALSE(w.GameRunning);
  EXPECT_FALSE(host.timer_enabled);
  EXPECT_EQ(kept.count, 2) << "a watched game is not recorded again";
}

TEST_F(DriverTest, AReplayOfAnotherPlayfieldIsRefusedBeforeAnythingChanges) {
  driver.NewGame();
  game::Replay replay;
  replay.width = 600;
  replay.height = 385;
  const game::World before = w;
  EXPECT_THROW(driver.Watch(replay), game::ReplayError);
  EXPECT_FALSE(driver.Watching());
  EXPECT_EQ(game::WorldCheck(w), game::WorldCheck(before));
  EXPECT_EQ(kept.count, 0);
}

// A program just started, activated, its generator at the day's state, then New Game: where
// every player's daily game must begin.
struct JustStarted {
  explicit JustStarted(const game::RandomState& day) {
    game.Activate();
    random.Restore(day);
    game.NewGame();
  }
  sim::RecorderHost host;
  game::Random random{1};
  gfx::Surface imgSpace{569, 385};
  gfx::Surface imgWork;
  BlockSprites sprites;
  game::Game game{host, random, sprites, imgWork, imgSpace};
};

TEST_F(DriverTest, ADailyGameStartsAsInAProgramJustStartedWhateverWasPlayedBefore) {
  const game::RandomState day{0x0123456789abcdefULL, 0xffULL};
  const JustStarted fresh(day);
  game.Activate();
  driver.NewGame();
  // Long enough for a game to leave what New Game does not reset: stingers' cooldown, the
  // score table, the shots' steps.
  for (int t = 0; t < 4000; ++t) {
    if (!w.GameRunning) driver.NewGame();
    driver.MouseMove(static_cast<std::int16_t>(40 + (t * 37) % 490));
    if (t % 3 == 0) driver.MouseDown();
    driver.Tick();
  }
  random.Restore(day);
  driver.NewGame();
  ASSERT_NE(game::WorldCheck(w), game::WorldCheck(fresh.game.world))
      << "the games before must have left something a plain New Game keeps";

  w.SoundAvailable = true;
  driver.NewDailyGame("2026-12-24", day);
  EXPECT_EQ(game::WorldCheck(w), game::WorldCheck(fresh.game.world));
  EXPECT_EQ(random.State().state, fresh.random.State().state);
  EXPECT_EQ(random.State().increment, fresh.random.State().increment);
  EXPECT_TRUE(w.SoundAvailable) << "the shell's own flag stays";
  EXPECT_TRUE(w.GameRunning);
  EXPECT_TRUE(driver.Recording());
  driver.NewGame();
  EXPECT_EQ(game::WorldCheck(kept.replay.start), game::WorldCheck(fresh.game.world));
  EXPECT_EQ(kept.replay.daily, "2026-12-24");
  EXPECT_TRUE(kept.replay.carried == game::FreshProgramCarry());
  EXPECT_EQ(kept.replay.before_random.state, day.state);
}

}  // namespace
}  // namespace zumbra::testing
