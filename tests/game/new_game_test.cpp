// A new game resets the whole world, and fresh bees come from the generator in a fixed way.

#include <set>

#include "game_fixture.h"

namespace zumbra::testing {
namespace {

TEST_F(GameTest, NewGameResetsTheWorld) {
  EXPECT_EQ(w.CanX, 284);
  EXPECT_EQ(w.CanY, 350);
  EXPECT_EQ(w.CansLeft, 3);
  EXPECT_EQ(w.LastBee, 39);
  // Both limits are inclusive indices: 40 bees are set up, but only those in slots 0 to 6 are
  // active at the start.
  EXPECT_EQ(w.LastActiveBee, 6);
  EXPECT_EQ(w.Score, 0);
  EXPECT_EQ(w.KeyStep, 20);
  EXPECT_TRUE(w.GameRunning);
  EXPECT_FALSE(w.EnteringHighScore);
  for (int i = 0; i <= 39; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(w.BeeKind[i], 0);
    EXPECT_EQ(w.BeeY[i], -40);
    EXPECT_GE(w.BeeX[i], 10);
    EXPECT_LE(w.BeeX[i], 558);
    // The step may go either way but is never zero, so no fresh bee hangs still sideways.
    EXPECT_GE(std::abs(w.BeeDX[i]), 1);
    EXPECT_LE(std::abs(w.BeeDX[i]), 6);
    EXPECT_TRUE(w.BeeDY[i] == 1 || w.BeeDY[i] == 2);
  }
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(w.SprayLife[i], 0);
    EXPECT_EQ(w.StingerLife[i], 0);
    EXPECT_EQ(w.PoofX[i], game::OffField);
  }
  EXPECT_EQ(w.CanFadeX, game::OffField);
}

TEST_F(GameTest, NewGameCallsTheWindowInOrder) {
  // The log begins in the fixture's constructor, so this list covers Activate and NewGame
  // together. Index 1 below is therefore the UpdateCanIcons event.
  EXPECT_EQ(Calls(),
            (std::vector<std::string>{"SetTimer1Enabled", "UpdateCanIcons", "StartMusic",
                                      "SetTimer1Enabled", "SetPauseChecked", "ConfineCursor"}));
  EXPECT_EQ(host.Events()[1]["shown"], 3);
  EXPECT_TRUE(host.timer_enabled);
  EXPECT_FALSE(host.pause_checked);
}

TEST_F(GameTest, NewGameDuringAGameDiscardsEverythingInFlight) {
  w.SprayLife[2] = 5;
  w.StingerLife[1] = 7;
  w.PoofX[3] = 100;
  w.CanFadeX = 50;
  w.Score = 1234;
  w.CansLeft = 1;
  w.StingerCooldown = 4;
  host.pause_checked = true;
  // With music off the second game must not start it, so the single StartMusic counted below is
  // the one from the constructor's game.
  host.music_checked = false;
  game.NewGame();
  EXPECT_EQ(w.SprayLife[2], 0);
  EXPECT_EQ(w.StingerLife[1], 0);
  EXPECT_EQ(w.PoofX[3], game::OffField);
  EXPECT_EQ(w.CanFadeX, game::OffField);
  EXPECT_EQ(w.Score, 0);
  EXPECT_EQ(w.CansLeft, 3);
  EXPECT_EQ(w.StingerCooldown, 4) << "a new game leaves the stinger cool-down alone";
  EXPECT_FALSE(host.pause_checked);
  const auto calls = Calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "StartMusic"), 1)
      << "music is started only while its option is on";
}

struct SpawnCase {
  const char* name;
  int kind;
  int expected_kind;
  int y;
  int min_dx;
};
void PrintTo(const SpawnCase& c, std::ostream* os) { *os << c.name; }

class SpawnBeeTest : public GameTest, public ::testing::WithParamInterface<SpawnCase> {};

TEST_P(SpawnBeeTest, KindSetsHeightAndSpeed) {
  const SpawnCase c = GetParam();
  // The set gathers each speed seen in 400 spawns and must equal the whole expected range, so a
  // speed that never turns up fails as surely as one out of range. The generator has a fixed seed,
  // so every run draws the same numbers.
  std::set<int> speeds;
  for (int round = 0; round < 400; ++round) {
    game.SpawnBee(5, static_cast<std::int16_t>(c.kind));
    EXPECT_EQ(w.BeeKind[5], c.expected_kind);
    EXPECT_EQ(w.BeeY[5], c.y);
    EXPECT_EQ(w.BeeFrame[5], 0);
    EXPECT_GE(w.BeeX[5], 10);
    EXPECT_LE(w.BeeX[5], 558);
    speeds.insert(w.BeeDX[5]);
  }
  std::set<int> expected;
  // Six sizes, each in both directions: a min_dx of 3 expects 3 to 8 and -3 to -8, twelve speeds
  // in all.
  for (int s = c.min_dx; s < c.min_dx + 6; ++s) {
    expected.insert(s);
    expected.insert(-s);
  }
  EXPECT_EQ(speeds, expected);
}

// For kinds 0 to 5 the height is -40 * (kind + 1) and the slowest speed is kind + 1, so kind 2
// starts at -120 with at least 3. Kind 6 wraps round to kind 0 and takes its height and speed too.
INSTANTIATE_TEST_SUITE_P(Kinds, SpawnBeeTest,
                         ::testing::Values(SpawnCase{"the_first_kind", 0, 0, -40, 1},
                                           SpawnCase{"a_middle_kind", 2, 2, -120, 3},
                                           SpawnCase{"the_last_kind", 5, 5, -240, 6},
                                           SpawnCase{"past_the_last_is_the_first", 6, 0, -40, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameTest, CanIconsFollowTheCansLeft) {
  // Five is more than a new game's three cans, so the count must reach the window without being
  // cut to the starting number.
  for (int cans : {0, 1, 5}) {
    w.CansLeft = static_cast<std::int16_t>(cans);
    game.UpdateCanIcons();
    EXPECT_EQ(host.Events().back()["shown"], cans);
  }
}

TEST_F(GameTest, ActivationPlacesAndDrawsTheCanOnABlackField) {
  EXPECT_EQ(imgWork.Width(), 569);
  EXPECT_EQ(imgWork.Height(), 385);
  EXPECT_EQ(w.BeeScoreTable[0], 10);
  // Ten doubled five times, for the last of the six kinds.
  EXPECT_EQ(w.BeeScoreTable[5], 320);
  EXPECT_EQ(imgSpace.PixelAt(284, 350), BlockColor("CAN"));
  // The can is drawn from 20 left of and 30 above its position: 284 - 20 = 264 and 350 - 30 = 320.
  // That pixel is the sprite's magenta corner, and the next one to the right is already solid.
  EXPECT_EQ(imgSpace.PixelAt(264, 320), gfx::PixelFromColor(0))
      << "the can's transparent corner leaves the black field";
  EXPECT_EQ(imgSpace.PixelAt(265, 320), BlockColor("CAN"));
  EXPECT_EQ(imgSpace.PixelAt(10, 10), gfx::PixelFromColor(0));
}

}  // namespace
}  // namespace zumbra::testing
