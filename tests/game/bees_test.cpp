// Bees bounce off the walls unevenly, re-enter from above, flee or dive while the can is
// gone, and sting and touch the can only by the rules' tests.

#include "game_fixture.h"

namespace zumbra::testing {
namespace {

// Sets bees down at chosen places and speeds, runs one bee update or one whole timer tick, and
// compares the world's per-slot arrays with the expected values. A test starts from a swarm
// cleared to one active bee, and those that need more widen it first. Where chance decides, a test
// repeats the update many times, or copies the random generator beforehand and replays the
// expected draws on the copy.
class BeesTest : public GameTest {
 protected:
  BeesTest() { ClearSwarm(1); }
};

struct MoveCase {
  const char* name;
  int x, y, dx, dy;
  int expected_x, expected_y, expected_dx;
};
// GoogleTest finds this by argument lookup, so it must stay in the struct's namespace; a failure
// then prints the case's name, not its raw bytes.
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }
class BeeMoveTest : public BeesTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(BeeMoveTest, WallsAndBottom) {
  const MoveCase c = GetParam();
  PlaceBee(0, c.x, c.y, c.dx, c.dy);
  game.UpdateBees();
  EXPECT_EQ(w.BeeX[0], c.expected_x);
  EXPECT_EQ(w.BeeY[0], c.expected_y);
  EXPECT_EQ(w.BeeDX[0], c.expected_dx);
}

// At the left, 2 - 5 = -3 is held at 0, dx turns to 5 and y becomes 150 + 1 + 20 = 171; at the
// right, 526 + 5 = 531 is held at 529 and y gains only 10 besides its step. Reaching 529 exactly
// is no bounce.
INSTANTIATE_TEST_SUITE_P(
    Moves, BeeMoveTest,
    ::testing::Values(MoveCase{"left_wall_bounces_20_lower", 2, 150, -5, 1, 0, 171, 5},
                      MoveCase{"right_wall_bounces_only_10_lower", 526, 150, 5, 1, 529, 161, -5},
                      MoveCase{"at_the_limit_no_bounce", 524, 150, 5, 1, 529, 151, 5},
                      MoveCase{"past_the_bottom_back_to_the_top", 300, 384, 0, 2, 300, -120, 0},
                      MoveCase{"on_the_bottom_line_goes_on", 300, 383, 0, 2, 300, 385, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct FleeCase {
  const char* name;
  int y;
  int expected_dy;
};
void PrintTo(const FleeCase& c, std::ostream* os) { *os << c.name; }
class FleeTest : public BeesTest, public ::testing::WithParamInterface<FleeCase> {};

TEST_P(FleeTest, WhileTheCanIsGoneBeesAboveTheLineFleeAndBelowItDive) {
  // A delay above 0 means the can is gone. The line belongs to the fleeing side: row 310 gives -8,
  // row 311 gives 8.
  w.RespawnDelay = 5;
  PlaceBee(0, 100, GetParam().y, 0, 1);
  game.UpdateBees();
  EXPECT_EQ(w.BeeDY[0], GetParam().expected_dy);
}

INSTANTIATE_TEST_SUITE_P(Line, FleeTest,
                         ::testing::Values(FleeCase{"on_the_line_flees", 310, -8},
                                           FleeCase{"below_the_line_dives", 311, 8},
                                           FleeCase{"above_the_field_flees", -50, -8}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BeesTest, FleeingBeesResumeWhenTheCanIsBackButDiversKeepDiving) {
  PlaceBee(0, 100, 200, 0, -8);
  PlaceBee(1, 300, 200, 0, 8);
  // This is an index, not a count: 1 makes slots 0 and 1 both fly.
  w.LastActiveBee = 1;
  game.UpdateBees();
  EXPECT_TRUE(w.BeeDY[0] == 1 || w.BeeDY[0] == 2);
  EXPECT_EQ(w.BeeDY[1], 8);
}

TEST_F(BeesTest, OnlyTheThreeRowBandTurnsBeesBack) {
  std::map<int, bool> turned;
  for (int y : {250, 251, 252, 253, 254}) {
    for (int round = 0; round < 200; ++round) {
      PlaceBee(0, 100, y, 0, 0);  // a step of 0 keeps it in place to test its own row
      w.BeeDY[0] = 2;
      w.BeeY[0] = static_cast<std::int16_t>(y);
      game.UpdateBees();
      // One turn in 200 rounds is enough to mark the row. A row that never turned has no entry,
      // and reading it below yields false.
      if (w.BeeDY[0] <= 0) turned[y] = true;
    }
  }
  EXPECT_FALSE(turned[250]);
  EXPECT_TRUE(turned[251]);
  EXPECT_TRUE(turned[252]);
  EXPECT_TRUE(turned[253]);
  EXPECT_FALSE(turned[254]);
}

TEST_F(BeesTest, KindZeroNeverReversesAtRandomNorStings) {
  // Each round starts again at x 300, far from both walls, so a changed dx could come only from a
  // random reversal.
  for (int round = 0; round < 2000; ++round) {
    PlaceBee(0, 300, 150, 3, 0);
    w.StingerCooldown = 0;
    game.UpdateBees();
    ASSERT_EQ(w.BeeDX[0], 3);
  }
  for (int s = 0; s < 10; ++s) EXPECT_EQ(w.StingerLife[s], 0);
}

TEST_F(BeesTest, NoStingDrawWhileTheCoolDownRuns) {
  PlaceBee(0, 300, 150, 0, 0, 5);
  w.StingerCooldown = 1;
  // The copy must be taken before the update. Afterwards both generators agree only if the update
  // drew exactly once; a sting draw would put them out of step.
  game::Random expected = random;
  game.UpdateBees();
  expected(32);  // only the sideways reversal draws
  EXPECT_EQ(random(1000), expected(1000));
  EXPECT_EQ(w.StingerLife[0], 0);
}

TEST_F(BeesTest, TheFirstStingingBeeStopsTheRestForFiveTicks) {
  // Kind 5 stings with 5 in 48; many bees in the zone make a sting near certain.
  ClearSwarm(40);
  // With 40 bees the chance that none stings is (43/48)^40, about 1 in 80.
  for (int i = 0; i < 40; ++i) PlaceBee(i, 20 + i * 12, 150, 0, 0, 5);
  game.UpdateBees();
  int live = 0;
  for (int s = 0; s < 10; ++s) live += w.StingerLife[s] > 0;
  EXPECT_EQ(live, 1);
  EXPECT_EQ(w.StingerCooldown, 5);
  EXPECT_EQ(w.StingerLife[0], 20);
  EXPECT_EQ(w.StingerDY[0], 16);
  // Bees stand at 20 + 12i, so a stinger starts at 15 + 12i, and taking off 15 leaves a multiple
  // of 12 whichever bee stung.
  EXPECT_EQ((w.StingerX[0] - 15) % 12, 0) << "starts 5 left of its bee";
  EXPECT_EQ(w.StingerY[0], 170) << "and 20 below it";
}

TEST_F(BeesTest, ATouchTakesACanOnlyWhileTheCanIsThere) {
  PlaceBee(0, w.CanX + 19, w.CanY - 29);
  w.RespawnDelay = 2;
  game.UpdateBees();
  EXPECT_EQ(w.CansLeft, 3);
  w.RespawnDelay = 0;
  // Set down again because an update with the can gone sends the bee fleeing or diving.
  PlaceBee(0, w.CanX + 19, w.CanY - 29);
  game.UpdateBees();
  EXPECT_EQ(w.CansLeft, 2);
  EXPECT_EQ(w.RespawnDelay, 16);
  EXPECT_EQ(w.BeeX[0], w.CanX + 19) << "the bee flies on unchanged";
}

TEST_F(BeesTest, ALossByOneBeeMakesTheLaterBeesFleeInTheSameTick) {
  ClearSwarm(6);
  for (int i = 0; i < 6; ++i) PlaceBee(i, 20 + 40 * i, 200, 0, 1);
  // Replaces the bee just put in slot 3. Row 200 lies outside the band that turns bees back, so
  // only the loss can change a dy here.
  PlaceBee(3, w.CanX, w.CanY);
  game.UpdateBees();
  EXPECT_EQ(w.BeeDY[2], 1) << "bees before the loss fly on";
  EXPECT_EQ(w.BeeDY[4], -8);
  EXPECT_EQ(w.BeeDY[5], -8);
}

TEST_F(BeesTest, InactiveBeesAreNeitherMovedNorDrawnNorTouchTheCan) {
  // Slot 1 is beyond the last active bee; were it updated, its dx of 5 would carry it off CanX and
  // its touch would cost a can.
  PlaceBee(1, w.CanX, w.CanY, 5, 2);
  game.Timer1Timer();
  EXPECT_EQ(w.BeeX[1], w.CanX);
  EXPECT_EQ(w.CansLeft, 3);
}

TEST_F(BeesTest, EachKindIsDrawnWithItsOwnSpriteAroundItsPosition) {
  const char* names[] = {"BEE1", "BEE2", "BEE3", "BEE4", "BEE5", "BEE6"};
  ClearSwarm(6);
  for (int k = 0; k < 6; ++k) PlaceBee(k, 40 + 90 * k, 150, 0, 0, 0);
  for (int k = 0; k < 6; ++k) w.BeeKind[k] = static_cast<std::int16_t>(k);
  // A running cool-down keeps stingers out of the picture whose pixels are read below.
  w.StingerCooldown = 5;
  game.Timer1Timer();
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(names[k]);
    EXPECT_EQ(imgSpace.PixelAt(w.BeeX[k], w.BeeY[k]), BlockColor(names[k]));
  }
}

}  // namespace
}  // namespace zumbra::testing
