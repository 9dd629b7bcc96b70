// The tick runs its phases in a fixed order: cool-downs, the can's absence and the end of
// the game fall on exactly the ticks the rules give.

#include "game_fixture.h"

namespace zumbra::testing {
namespace {

// Each test sets fields of the world w by hand, runs Timer1Timer for one or more ticks, and then
// checks the fields, the pixels of imgSpace or the calls the host recorded. The swarm is cleared
// before the test body runs, so a test that needs a bee places one itself. Recorded calls pile up
// over a whole test, so a check on a single tick compares with the state before it.
class TickTest : public GameTest {
 protected:
  TickTest() { ClearSwarm(); }
  int Count(const std::string& call) const {
    const auto calls = Calls();
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
  }
};

TEST_F(TickTest, TheCanIsGoneDuringTheRespawnDelay) {
  w.RespawnDelay = 3;
  w.FireRequested = true;
  w.CanDX = 20;
  game.Timer1Timer();
  EXPECT_EQ(w.RespawnDelay, 2);
  EXPECT_EQ(w.CanX, 284) << "the can is not moved";
  EXPECT_EQ(w.SprayLife[0], 0) << "no shot while the can is gone";
  EXPECT_FALSE(w.FireRequested);
  EXPECT_EQ(w.CanDX, 0);
  EXPECT_NE(imgSpace.PixelAt(284, 350), BlockColor("CAN")) << "the can is not drawn";
}

TEST_F(TickTest, ARequestDuringTheCoolDownIsDropped) {
  // The tick still sees the cool-down of 1 when it looks at the request, so it refuses the shot
  // and drops the request. Requests are not queued: the next tick fires because the flag is set
  // again.
  w.FireCooldown = 1;
  w.FireRequested = true;
  game.Timer1Timer();
  EXPECT_EQ(w.SprayLife[0], 0);
  EXPECT_EQ(w.FireCooldown, 0);
  EXPECT_FALSE(w.FireRequested);
  w.FireRequested = true;
  game.Timer1Timer();
  EXPECT_EQ(w.SprayLife[0], 17) << "fired, moved and counted down in the same tick";
  EXPECT_EQ(w.FireCooldown, 4);
}

TEST_F(TickTest, AtMostOneShotPerFiveTicks) {
  std::vector<int> fired_on;
  for (int tick = 1; tick <= 12; ++tick) {
    w.FireRequested = true;
    const int before = Count("PlaySpraySound");
    game.Timer1Timer();
    if (Count("PlaySpraySound") > before) fired_on.push_back(tick);
  }
  // A shot leaves the cool-down at 4 after its own tick. Ticks 2 to 5 take it to 3, 2, 1 and 0 and
  // drop their requests, so tick 6 fires next, then tick 11.
  EXPECT_EQ(fired_on, (std::vector<int>{1, 6, 11}));
}

TEST_F(TickTest, GameEndsAtTheEndOfTheTickThatEmptiesTheDelay) {
  w.CansLeft = 0;
  w.RespawnDelay = 1;
  game.Timer1Timer();
  EXPECT_EQ(w.RespawnDelay, 0);
  EXPECT_FALSE(w.GameRunning);
  EXPECT_FALSE(host.timer_enabled);
}

TEST_F(TickTest, LosingTheLastCanEndsTheGameSixteenTicksLater) {
  w.CansLeft = 1;
  game.LoseCan();
  EXPECT_EQ(w.CansLeft, 0);
  int ticks = 0;
  // The limit of 100 turns a game that never ends into a wrong count instead of a hang.
  while (w.GameRunning && ticks < 100) {
    game.Timer1Timer();
    ++ticks;
  }
  EXPECT_EQ(ticks, 16);
}

TEST_F(TickTest, GameOverRunsItsSequenceInOrder) {
  w.Score = 990;
  w.CansLeft = 0;
  // Events from before the tick are skipped, so before + 5 below is the sixth call of the
  // sequence, ShowGameOverMessage.
  const auto before = host.Events().size();
  game.Timer1Timer();
  std::vector<std::string> calls;
  for (auto i = before; i < host.Events().size(); ++i) {
    calls.push_back(host.Events()[i]["call"].get<std::string>());
  }
  EXPECT_EQ(calls,
            (std::vector<std::string>{"SetScoreCaption", "SetTimer1Enabled", "ReleaseCursor",
                                      "ReleaseCapture", "StopEffectSounds", "ShowGameOverMessage",
                                      "StopMusic", "CheckHighScore", "FocusNewGame"}));
  const auto& message = host.Events()[before + 5]["text"];
  EXPECT_EQ(message, "Game Over !\r\n\r\nNo more Insecticide.\r\n\r\nScore = 990");
  EXPECT_EQ(host.ScoreCaption(), "Score: 990");
}

TEST_F(TickTest, GameOverSkipsTheSoundsThatAreSwitchedOff) {
  host.sound_checked = false;
  host.music_checked = false;
  w.CansLeft = 0;
  game.Timer1Timer();
  EXPECT_EQ(Count("StopEffectSounds"), 0);
  EXPECT_EQ(Count("StopMusic"), 0);
  EXPECT_EQ(Count("CheckHighScore"), 1);
}

TEST_F(TickTest, LaterPhasesPaintOverEarlierOnes) {
  // A shot, a stinger, a bee and a poof all on one spot: the poof is drawn last.
  PlaceBee(0, 100, 150);
  w.LastActiveBee = 0;
  // One tick moves the shot from 170 by -20 and the stinger from 134 by 16, so both land on y 150
  // at x 300.
  w.SprayLife[0] = 5;
  w.SprayX[0] = 300;
  w.SprayY[0] = 170;
  w.SprayDY[0] = -20;
  w.StingerLife[0] = 5;
  w.StingerX[0] = 300;
  w.StingerY[0] = 134;
  w.StingerDY[0] = 16;
  game.Timer1Timer();
  EXPECT_EQ(imgSpace.PixelAt(300, 150), BlockColor("STINGER")) << "stingers over shots";
  w.PoofX[0] = 100;
  w.PoofY[0] = 150;
  w.PoofFrame[0] = 0;
  game.Timer1Timer();
  EXPECT_EQ(imgSpace.PixelAt(100, 150), BlockColor("POOF")) << "poofs over bees";
}

}  // namespace
}  // namespace zumbra::testing
