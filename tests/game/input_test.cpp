// Input only writes requests: keys act only during a game, steps grow to 64, the mouse is
// pushed back from the edge bands, and Pause switches the timer and the cursor together.

#include "game_fixture.h"

namespace zumbra::testing {
namespace {

using game::VK_DOWN;
using game::VK_LEFT;
using game::VK_RIGHT;
using game::VK_SPACE;
using game::VK_UP;
using game::WM_KEYDOWN;

// A press moves by the current step and then raises it: press i gives 20 + 4 * i, which reaches 64
// on the twelfth press, and the last three stay there.
TEST_F(GameTest, HeldArrowStepsGrowByFourUpToSixtyFour) {
  std::vector<int> steps;
  for (int i = 0; i < 15; ++i) {
    EXPECT_TRUE(game.AppMessage(WM_KEYDOWN, VK_RIGHT));
    steps.push_back(w.CanDX);
  }
  EXPECT_EQ(steps, (std::vector<int>{20, 24, 28, 32, 36, 40, 44, 48, 52, 56, 60, 64, 64, 64, 64}));
  EXPECT_EQ(w.KeyStep, 64);
}

// KeyStep holds the size of the next step whichever way it goes: Left uses 20 and leaves 24, then
// Right uses 24 and leaves 28.
TEST_F(GameTest, LeftAndRightShareOneGrowingStep) {
  game.AppMessage(WM_KEYDOWN, VK_LEFT);
  EXPECT_EQ(w.CanDX, -20);
  game.AppMessage(WM_KEYDOWN, VK_RIGHT);
  EXPECT_EQ(w.CanDX, 24);
  EXPECT_EQ(w.KeyStep, 28);
}

TEST_F(GameTest, FireKeysCancelAPendingMoveAndKeepTheStep) {
  for (std::uint16_t key : {VK_SPACE, VK_UP}) {
    game.AppMessage(WM_KEYDOWN, VK_LEFT);
    // Cleared by hand so that the second round shows the Up key setting the request itself, not a
    // leftover from Space.
    w.FireRequested = false;
    EXPECT_TRUE(game.AppMessage(WM_KEYDOWN, key));
    EXPECT_TRUE(w.FireRequested);
    EXPECT_EQ(w.CanDX, 0);
  }
  // Two Left presses took the step from 20 to 24 to 28; the fire keys between them neither raised
  // nor reset it.
  EXPECT_EQ(w.KeyStep, 28);
}

TEST_F(GameTest, OtherKeysAndOtherMessagesAreNotTaken) {
  EXPECT_FALSE(game.AppMessage(WM_KEYDOWN, VK_DOWN));
  EXPECT_FALSE(game.AppMessage(WM_KEYDOWN, 'A'));
  EXPECT_FALSE(game.AppMessage(WM_KEYDOWN + 1, VK_SPACE)) << "a key release is not a key-down";
  EXPECT_FALSE(w.FireRequested);
}

TEST_F(GameTest, WithNoGameRunningKeysGoToTheFocusedControl) {
  w.GameRunning = false;
  for (std::uint16_t key : {VK_SPACE, VK_LEFT, VK_UP, VK_RIGHT}) {
    EXPECT_FALSE(game.AppMessage(WM_KEYDOWN, key));
  }
  EXPECT_EQ(w.CanDX, 0);
  EXPECT_EQ(w.KeyStep, 20);
  EXPECT_FALSE(w.FireRequested);
}

TEST_F(GameTest, KeyReleaseResetsTheRequests) {
  game.AppMessage(WM_KEYDOWN, VK_RIGHT);
  // Up has already cancelled the move, so before the release the step is 24 and a shot is pending.
  // The release must undo both.
  game.AppMessage(WM_KEYDOWN, VK_UP);
  game.FormKeyUp();
  EXPECT_EQ(w.CanDX, 0);
  EXPECT_EQ(w.KeyStep, 20);
  EXPECT_FALSE(w.FireRequested);
}

struct BandCase {
  const char* name;
  int x, push;
};
void PrintTo(const BandCase& c, std::ostream* os) { *os << c.name; }
class PushBackTest : public GameTest, public ::testing::WithParamInterface<BandCase> {};

TEST_P(PushBackTest, TheCursorIsPushedOutOfTheEdgeBands) {
  // The return value is the signed distance to move the cursor: 20 pushes it right, -20 pushes it
  // left and 0 leaves it alone.
  EXPECT_EQ(game.imgSpaceMouseMove(static_cast<std::int16_t>(GetParam().x)), GetParam().push);
  EXPECT_EQ(w.CanX, GetParam().x) << "the can follows the event, not the moved cursor";
}

// The bands are 20 pixels wide on a field of 569: x below 20 is in the left one and x above 549 in
// the right one. Positions beyond the field get the same push as the nearer band.
INSTANTIATE_TEST_SUITE_P(Edges, PushBackTest,
                         ::testing::Values(BandCase{"just_left_of_the_right_band", 549, 0},
                                           BandCase{"in_the_right_band", 550, -20},
                                           BandCase{"just_right_of_the_left_band", 20, 0},
                                           BandCase{"in_the_left_band", 19, 20},
                                           BandCase{"left_of_the_field", -30, 20},
                                           BandCase{"right_of_the_field", 600, -20},
                                           BandCase{"in_the_middle", 284, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Unlike the keys, the mouse handlers do not look at GameRunning, so both requests are written
// with no game on.
TEST_F(GameTest, TheMouseWorksWithOrWithoutAGame) {
  w.GameRunning = false;
  game.imgSpaceMouseMove(100);
  game.imgSpaceMouseDown();
  EXPECT_EQ(w.CanX, 100);
  EXPECT_TRUE(w.FireRequested);
}

TEST_F(GameTest, PauseSwitchesTimerAndCursorTogether) {
  game.PauseClick();
  EXPECT_TRUE(host.pause_checked);
  EXPECT_FALSE(host.timer_enabled);
  // Checking the last event also fixes the order: the cursor call comes after those for the timer
  // and the menu mark.
  EXPECT_EQ(host.Events().back()["call"], "ReleaseCursor");
  game.PauseClick();
  EXPECT_FALSE(host.pause_checked);
  EXPECT_TRUE(host.timer_enabled);
  EXPECT_EQ(host.Events().back()["call"], "ConfineCursor");
}

TEST_F(GameTest, KeysDuringAPauseActOnTheFirstTickAfterIt) {
  game.PauseClick();
  game.AppMessage(WM_KEYDOWN, VK_RIGHT);
  game.PauseClick();
  game.Timer1Timer();
  // The key pressed in the pause left a step of 20, and the first tick applies it to the starting
  // position: 284 + 20 = 304.
  EXPECT_EQ(w.CanX, 304);
}

}  // namespace
}  // namespace zumbra::testing
