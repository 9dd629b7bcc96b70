// The can stays inside the field, shots rise and score by kind, and extra cans come only on
// the kill that first crosses a threshold.

#include "game_fixture.h"

namespace zumbra::testing {
namespace {

// Puts a shot and a bee together, or sets the can's place and step, then runs a single rule such
// as UpdateSprays, MoveCan or LoseCan and checks score, cans and slots. PlaceShot allows for the
// move that UpdateSprays makes before it tests for hits, so its coordinates are those at which the
// shot is tested. Only the test of a shot's whole flight fires through FireRequested and runs full
// timer ticks.
class CanSprayTest : public GameTest {
 protected:
  CanSprayTest() { ClearSwarm(); }
  // A live shot in slot s at (x, y), already past its launch.
  void PlaceShot(int s, int x, int y) {
    // An update uses up one life, so a shot that misses ends with 9 and one that hits ends with 0.
    w.SprayLife[s] = 10;
    w.SprayX[s] = static_cast<std::int16_t>(x);
    w.SprayY[s] = static_cast<std::int16_t>(y + 20);  // the tick moves it up by 20 first
    w.SprayDY[s] = -20;
  }
};

struct ClampCase {
  const char* name;
  int x, dx, expected;
};
void PrintTo(const ClampCase& c, std::ostream* os) { *os << c.name; }
class CanClampTest : public CanSprayTest, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(CanClampTest, StepsAndMouseAreClampedToTheField) {
  w.CanX = static_cast<std::int16_t>(GetParam().x);
  w.CanDX = static_cast<std::int16_t>(GetParam().dx);
  game.MoveCan();
  EXPECT_EQ(w.CanX, GetParam().expected);
}

// The step is added before the clamp: 10 - 20 = -10 becomes 0, and 529 + 1 = 530 goes back to 529.
// A position already outside, such as 560, is pulled in even with no step.
INSTANTIATE_TEST_SUITE_P(Edges, CanClampTest,
                         ::testing::Values(ClampCase{"past_the_right_edge", 560, 0, 529},
                                           ClampCase{"a_step_past_the_left_edge", 10, -20, 0},
                                           ClampCase{"a_step_at_the_right_edge", 529, 1, 529},
                                           ClampCase{"at_the_left_edge", 0, 0, 0},
                                           ClampCase{"a_whole_step_in_the_middle", 284, 64, 348}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CanSprayTest, AShotRisesToTheTopAndStaysThereUntilItsLifeEnds) {
  w.FireRequested = true;
  std::vector<int> ys, frames;
  for (int tick = 0; tick < 19; ++tick) {
    game.Timer1Timer();
    // Tick 17 is recorded whatever the life says, so the shot's last position is kept even if its
    // life has just run out.
    if (w.SprayLife[0] > 0 || tick == 17) ys.push_back(w.SprayY[0]);
    frames.push_back(w.SprayFrame[0]);
  }
  // Fifteen rows from 290 down to 10 in steps of 20; the next step would give -10, so the shot is
  // held at 0 for the rest of its life.
  EXPECT_EQ(ys, (std::vector<int>{290, 270, 250, 230, 210, 190, 170, 150, 130, 110, 90, 70, 50, 30,
                                  10, 0, 0, 0}));
  EXPECT_EQ(w.SprayLife[0], 0);
  // The stored frame is read after the tick, when it has already moved on, so this list starts at
  // 1 although frame 0 was shown first.
  EXPECT_EQ(std::vector<int>(frames.begin(), frames.begin() + 6),
            (std::vector<int>{1, 2, 3, 2, 3, 2}))
      << "frames shown go 0, 1, 2, 3, 2, 3, ...";
}

struct HitCase {
  const char* name;
  int bee_x, bee_y;
  bool hit;
};
void PrintTo(const HitCase& c, std::ostream* os) { *os << c.name; }
class SprayHitTest : public CanSprayTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(SprayHitTest, HitBoxIsStrictlyWithinTwentyPixels) {
  PlaceBee(3, GetParam().bee_x, GetParam().bee_y);
  PlaceShot(0, 100, 200);
  game.UpdateSprays();
  EXPECT_EQ(w.Score, GetParam().hit ? 10 : 0);
  EXPECT_EQ(w.SprayLife[0], GetParam().hit ? 0 : 9);
}

// The shot is tested at (100, 200). A bee 19 pixels away on both axes is hit, while one exactly 20
// away on a single axis is missed, even when the other axis matches.
INSTANTIATE_TEST_SUITE_P(Box, SprayHitTest,
                         ::testing::Values(HitCase{"just_inside_lower_right", 119, 219, true},
                                           HitCase{"just_inside_upper_left", 81, 181, true},
                                           HitCase{"on_the_right_edge", 120, 200, false},
                                           HitCase{"on_the_top_edge", 100, 180, false},
                                           HitCase{"on_the_left_edge", 80, 200, false},
                                           HitCase{"on_the_bottom_edge", 100, 220, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CanSprayTest, AKillRespawnsTheBeeOneKindHigherAndLeavesAPoofAtTheShot) {
  PlaceBee(4, 105, 195, 0, 0, 5);
  PlaceShot(2, 100, 200);
  game.UpdateSprays();
  // Kind 5 pays 320, where kind 0 pays 10.
  EXPECT_EQ(w.Score, 320);
  EXPECT_EQ(w.BeeKind[4], 0) << "after kind 5 comes kind 0";
  EXPECT_EQ(w.BeeY[4], -40);
  // The poof takes the shot's slot number and the shot's place, not the bee's slot 4 or its (105,
  // 195).
  EXPECT_EQ(w.PoofX[2], 100);
  EXPECT_EQ(w.PoofY[2], 200);
  EXPECT_EQ(w.PoofFrame[2], 0);
  EXPECT_EQ(host.Events().back()["call"], "UpdateCanIcons");
}

TEST_F(CanSprayTest, OverlappingBeesLoseOnlyTheLowerSlot) {
  // Slot 7 is filled first and lies exactly on the shot, yet slot 2 is the one hit: slot order
  // decides, not nearness. The score of 10 shows that one bee alone was paid for.
  PlaceBee(7, 100, 200, 0, 0, 1);
  PlaceBee(2, 101, 201, 0, 0, 0);
  PlaceShot(0, 100, 200);
  game.UpdateSprays();
  EXPECT_EQ(w.Score, 10);
  EXPECT_EQ(w.BeeKind[2], 1);
  EXPECT_EQ(w.BeeX[7], 100) << "the other bee stays";
}

struct ThresholdCase {
  const char* name;
  std::int32_t score;
  int kind, cans, expected_cans;
};
void PrintTo(const ThresholdCase& c, std::ostream* os) { *os << c.name; }
class ThresholdTest : public CanSprayTest, public ::testing::WithParamInterface<ThresholdCase> {};

TEST_P(ThresholdTest, ExtraCansComeOnlyWhenAThresholdIsFirstCrossed) {
  const ThresholdCase c = GetParam();
  w.Score = c.score;
  w.CansLeft = static_cast<std::int16_t>(c.cans);
  PlaceBee(0, 100, 200, 0, 0, c.kind);
  PlaceShot(0, 100, 200);
  game.UpdateSprays();
  EXPECT_EQ(w.CansLeft, c.expected_cans);
}

// A can is paid when the old score is below a threshold and the new one reaches it: 4990 + 10 =
// 5000 pays, 5000 + 10 does not. A big kill may jump past, as 9900 + 320 = 10220 does. Five cans
// is the most held, and having none left does not stop the payment.
INSTANTIATE_TEST_SUITE_P(
    Scores, ThresholdTest,
    ::testing::Values(ThresholdCase{"crossing_5000", 4990, 0, 3, 4},
                      ThresholdCase{"already_past_5000", 5000, 0, 3, 3},
                      ThresholdCase{"crossing_10000_by_a_big_kill", 9900, 5, 2, 3},
                      ThresholdCase{"crossing_15000_with_five_cans", 14990, 0, 5, 5},
                      ThresholdCase{"crossing_20000", 19990, 0, 4, 5},
                      ThresholdCase{"past_the_last_threshold", 20000, 5, 1, 1},
                      ThresholdCase{"crossing_5000_with_no_can_left", 4999, 0, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CanSprayTest, AScoreAtTheTopOfItsRangeWrapsRoundAndPaysNoCan) {
  struct Case {
    std::int32_t score;
    int kind;
    std::int32_t expected;
  };
  // Kind 0 adds 10 and kind 5 adds 320, wrapping at 32 bits: INT32_MAX + 10 is INT32_MIN + 9, and
  // INT32_MAX - 5 + 320 is INT32_MIN + 314. The first case lands on the top value without
  // wrapping.
  const Case cases[] = {{INT32_MAX - 10, 0, INT32_MAX},
                        {INT32_MAX, 0, INT32_MIN + 9},
                        {INT32_MAX - 5, 5, INT32_MIN + 314}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.score);
    w.Score = c.score;
    w.CansLeft = 3;
    PlaceBee(0, 100, 200, 0, 0, c.kind);
    PlaceShot(0, 100, 200);
    game.UpdateSprays();
    EXPECT_EQ(w.Score, c.expected);
    EXPECT_EQ(w.CansLeft, 3);
  }
}

TEST_F(CanSprayTest, AThresholdCrossedWithFiveCansIsNeverPaidLater) {
  w.Score = 14990;
  w.CansLeft = 5;
  PlaceBee(0, 100, 200);
  PlaceShot(0, 100, 200);
  game.UpdateSprays();
  // Makes room for a can after 15000 was reached with five held. The next kill goes from 15000 to
  // 15010 and crosses nothing, so the count stays at 4.
  game.LoseCan();
  PlaceBee(0, 100, 200);
  PlaceShot(1, 100, 200);
  game.UpdateSprays();
  EXPECT_EQ(w.Score, 15010);
  EXPECT_EQ(w.CansLeft, 4);
}

TEST_F(CanSprayTest, TheSwarmGrowsOnlyUpToTheLastBeeAndThenDrawsNoMore) {
  w.LastActiveBee = 39;
  PlaceBee(0, 100, 200);
  PlaceShot(0, 100, 200);
  game::Random expected = random;
  game.UpdateSprays();
  EXPECT_EQ(w.LastActiveBee, 39);
  // Brings the copy level by repeating the respawn's four draws in order; a fifth draw for growth
  // would leave the two generators out of step.
  expected(549), expected(6), expected(100), expected(2);  // the respawn draws these
  EXPECT_EQ(random(1000), expected(1000)) << "no draw for growth once all bees fly";
}

TEST_F(CanSprayTest, FromSevenBeesItTakesAtLeastThirtyThreeKills) {
  int kills = 0;
  // Seven bees make the last index 6, and 39 - 6 = 33, so the lower bound holds only if no kill
  // adds more than one bee. The limit on kills ends the loop should the swarm stop growing.
  while (w.LastActiveBee < 39 && kills < 100000) {
    PlaceBee(0, 100, 200);
    PlaceShot(0, 100, 200);
    game.UpdateSprays();
    ++kills;
  }
  EXPECT_EQ(w.LastActiveBee, 39);
  EXPECT_GE(kills, 33);
}

TEST_F(CanSprayTest, NoFreeSlotMeansNoShotNoSoundAndNoCoolDown) {
  // Fills all ten slots, leaving the new shot nowhere to go; the cool-down must stay 0 so that a
  // refused shot costs no waiting.
  for (int s = 0; s < 10; ++s) w.SprayLife[s] = 3;
  game.FireSpray();
  EXPECT_EQ(w.FireCooldown, 0);
  EXPECT_NE(host.Events().back()["call"], "PlaySpraySound");
}

TEST_F(CanSprayTest, LosingTheLastCanOnlyRestartsTheFade) {
  w.CansLeft = 0;
  w.CanX = 100;
  game.LoseCan();
  EXPECT_EQ(w.CansLeft, 0);
  // A loss that takes a can starts a delay of 16; with none left to take, no delay starts, but the
  // fade still begins at the can's place from frame 0.
  EXPECT_EQ(w.RespawnDelay, 0);
  EXPECT_EQ(w.CanFadeX, 100);
  EXPECT_EQ(w.CanFadeFrame, 0);
}

}  // namespace
}  // namespace zumbra::testing
