// Stingers fall for at most 20 ticks and take at most one can per loss; effects show
// frames 1 to 3 and park themselves.

#include "game_fixture.h"

namespace zumbra::testing {
namespace {

class StingerTest : public GameTest {
 protected:
  // No bee is active, so the only stingers are those a test launches.
  StingerTest() { ClearSwarm(); }
  // Sets up a stinger 20 below a bee's y, with 20 ticks to live and 16 pixels to fall in each. It
  // can therefore drop 320 pixels at most.
  void Launch(int slot, int x, int bee_y) {
    w.StingerLife[slot] = 20;
    w.StingerDY[slot] = 16;
    w.StingerX[slot] = static_cast<std::int16_t>(x);
    w.StingerY[slot] = static_cast<std::int16_t>(bee_y + 20);
  }
};

TEST_F(StingerTest, AHighStingerReachesTheCanLineOnItsLastTicks) {
  Launch(0, 10, 21);  // far left of the can: never touches it
  std::vector<int> ys;
  for (int tick = 1; tick <= 20; ++tick) {
    game.UpdateStingers();
    ys.push_back(w.StingerY[0]);
    EXPECT_EQ(w.StingerLife[0] > 0, tick < 20) << "tick " << tick;
  }
  // It starts at 21 + 20 = 41, so after 18 ticks it is at 41 + 18 * 16 = 329, and its life runs
  // out at 361, still on the field.
  EXPECT_EQ(ys[17], 329);
  EXPECT_EQ(ys[18], 345);
  EXPECT_EQ(ys[19], 361);
}

TEST_F(StingerTest, ALowStingerLeavesTheFieldOnItsFifthTick) {
  // Starts at 309, and the fifth step takes it to 389, past the field's height of 385, so it dies
  // with most of its life unused.
  Launch(0, w.CanX + 100, 289);
  std::vector<int> ys;
  for (int tick = 1; tick <= 5; ++tick) {
    game.UpdateStingers();
    ys.push_back(w.StingerY[0]);
  }
  EXPECT_EQ(ys, (std::vector<int>{325, 341, 357, 373, 389}));
  EXPECT_EQ(w.StingerLife[0], 0);
}

TEST_F(StingerTest, OnTheBottomLineAStingerStaysLive) {
  Launch(0, 10, 0);
  // One step below this start is exactly 385, which still counts as on the field; the second
  // stinger lands on 386 and is removed.
  w.StingerY[0] = 385 - 16;
  game.UpdateStingers();
  EXPECT_GT(w.StingerLife[0], 0);
  Launch(1, 10, 0);
  w.StingerY[1] = 386 - 16;
  game.UpdateStingers();
  EXPECT_EQ(w.StingerLife[1], 0);
}

TEST_F(StingerTest, TwoStingersInTheBoxCostOneCan) {
  // The box reaches 19 pixels to either side of the can, and 20 is already a miss. Both stingers
  // are used up although only one can is charged.
  Launch(0, w.CanX - 19, 300);
  Launch(1, w.CanX + 19, 300);
  game.UpdateStingers();
  EXPECT_EQ(w.CansLeft, 2);
  EXPECT_EQ(w.StingerLife[0], 0);
  EXPECT_EQ(w.StingerLife[1], 0);
}

TEST_F(StingerTest, WhileTheCanIsGoneAStingerOnlyVanishes) {
  // Any delay still running means there is no can to lose, yet the hit still removes the stinger.
  w.RespawnDelay = 4;
  Launch(0, w.CanX, 300);
  game.UpdateStingers();
  EXPECT_EQ(w.StingerLife[0], 0);
  EXPECT_EQ(w.CansLeft, 3);
}

TEST_F(StingerTest, AStingerJustOutsideTheBoxMisses) {
  Launch(0, w.CanX + 20, 300);
  game.UpdateStingers();
  EXPECT_EQ(w.CansLeft, 3);
  EXPECT_EQ(w.StingerLife[0], 19);
}

TEST_F(GameTest, APoofShowsThreeFramesThenParks) {
  w.PoofX[2] = 100;
  w.PoofY[2] = 100;
  // Frame 0 means started but not yet shown: an update raises the frame first, giving 1, 2 and 3,
  // and the fourth update parks the poof and sets it back to 0.
  w.PoofFrame[2] = 0;
  std::vector<int> frames;
  for (int tick = 0; tick < 3; ++tick) {
    game.UpdateEffects();
    frames.push_back(w.PoofFrame[2]);
  }
  EXPECT_EQ(frames, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(w.PoofX[2], 100);
  game.UpdateEffects();
  EXPECT_EQ(w.PoofX[2], game::OffField);
  EXPECT_EQ(w.PoofFrame[2], 0);
}

TEST_F(GameTest, TheCanFadeStartsAtTheCanAndEndsLikeAPoof) {
  w.CanX = 200;
  // LoseCan takes the fade's place from CanX at that moment, hence the 200 set above.
  game.LoseCan();
  for (int tick = 0; tick < 3; ++tick) game.UpdateEffects();
  EXPECT_EQ(w.CanFadeFrame, 3);
  EXPECT_EQ(w.CanFadeX, 200);
  game.UpdateEffects();
  EXPECT_EQ(w.CanFadeX, game::OffField);
}

TEST_F(GameTest, AKillRestartsOnlyThePoofOfItsOwnShot) {
  ClearSwarm();
  w.PoofX[1] = 50;
  w.PoofFrame[1] = 2;
  w.PoofX[2] = 60;
  w.PoofFrame[2] = 2;
  PlaceBee(0, 300, 100);
  w.SprayLife[2] = 5;
  w.SprayX[2] = 300;
  w.SprayY[2] = 120;
  // The step of -20 carries the shot from 120 to the bee's own y of 100. The poof shares the
  // shot's index, so slot 2 restarts at the kill while slot 1 keeps its place and frame.
  w.SprayDY[2] = -20;
  game.UpdateSprays();
  EXPECT_EQ(w.PoofX[2], 300);
  EXPECT_EQ(w.PoofFrame[2], 0);
  EXPECT_EQ(w.PoofX[1], 50);
  EXPECT_EQ(w.PoofFrame[1], 2);
}

}  // namespace
}  // namespace zumbra::testing
