// The reachable ranges hold every world the rules really make, through whole games of random
// input and the New Games that carry values over, and name the first value they refuse; and
// the rules read and write inside their tables even in a world far outside those ranges.

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "game/game_driver.h"
#include "game/world_ranges.h"
#include "gfx/bitmap_resource.h"
#include "headless_game.h"
#include "recorder_host.h"

namespace zumbra::game {
namespace {

std::string Fault(const World& world) {
  const auto fault = FindWorldFault(world);
  return fault ? fault->where + ": " + fault->why : "";
}

// One random input call of any kind the window can make; keys include some the game declines.
void RandomInput(GameDriver& driver, std::mt19937& pick) {
  constexpr std::uint16_t kKeys[] = {VK_SPACE, VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN, 65};
  switch (pick() % 6) {
    case 0:
      driver.MouseMove(static_cast<std::int16_t>(static_cast<int>(pick() % 700) - 60));
      break;
    case 1:
      driver.MouseDown();
      break;
    case 2:
    case 3:
      driver.KeyDown(kKeys[pick() % std::size(kKeys)]);
      break;
    case 4:
      driver.KeyUp();
      break;
    default:
      break;
  }
}

TEST(WorldRanges, HoldEveryWorldOfRandomGamesAndTheirNewGames) {
  for (std::uint32_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    sim::RecorderHost host;
    sim::HeadlessGame headless(host, seed, 569, 385, gfx::EmbeddedResources());
    GameDriver driver(headless.game, host, headless.random);
    std::mt19937 pick(seed);
    // Three games in a row; a New Game keeps what it does not reset.
    for (int game = 0; game < 3; ++game) {
      driver.NewGame();
      ASSERT_EQ(Fault(headless.game.world), "") << "right after New Game";
      for (int t = 0; t < 20000 && headless.game.world.GameRunning; ++t) {
        for (int n = static_cast<int>(pick() % 4); n > 0; --n) RandomInput(driver, pick);
        ASSERT_EQ(Fault(headless.game.world), "") << "after input before tick " << t + 1;
        driver.Tick();
        ASSERT_EQ(Fault(headless.game.world), "") << "after tick " << t + 1;
      }
    }
  }
}

struct Edge {
  const char* name;
  std::function<void(World&)> set;
  const char* fault;  // empty when the value is one the rules reach
};

const Edge kEdges[] = {
    {"kind_5", [](World& w) { w.BeeKind[60] = 5; }, ""},
    {"kind_6", [](World& w) { w.BeeKind[60] = 6; }, "BeeKind[60]: 6 is outside 0..5"},
    {"kind_minus_1", [](World& w) { w.BeeKind[3] = -1; }, "BeeKind[3]: -1 is outside 0..5"},
    {"every_slot", [](World& w) { w.LastBee = w.LastActiveBee = 60; }, ""},
    {"last_bee_61", [](World& w) { w.LastBee = 61; }, "LastBee: 61 is outside 0..60"},
    {"no_active_bee", [](World& w) { w.LastActiveBee = -1; }, "LastActiveBee: -1 is outside 0..60"},
    {"more_active_than_bees", [](World& w) { w.LastActiveBee = 40; },
     "LastActiveBee: 40 is above LastBee 39"},
    {"cans_5", [](World& w) { w.CansLeft = 5; }, ""},
    {"cans_minus_1", [](World& w) { w.CansLeft = -1; }, "CansLeft: -1 is outside 0..5"},
    {"step_64", [](World& w) { w.KeyStep = 64; }, ""},
    {"step_68", [](World& w) { w.KeyStep = 68; }, "KeyStep: 68 is outside 20..64"},
    {"stinger_life_21", [](World& w) { w.StingerLife[10] = 21; },
     "StingerLife[10]: 21 is outside 0..20"},
    {"far_positions", [](World& w) { w.BeeX[0] = w.CanY = -32768; }, ""},
    {"the_first_fault_counts", [](World& w) { w.CansLeft = 9, w.BeeKind[0] = 9; },
     "CansLeft: 9 is outside 0..5"},
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Edge& edge, std::ostream* os) {
  *os << edge.name;
}

class WorldRangeEdge : public ::testing::TestWithParam<Edge> {};

TEST_P(WorldRangeEdge, NamesTheFirstValueTheRulesCannotReach) {
  sim::RecorderHost host;
  sim::HeadlessGame headless(host, 2, 569, 385, gfx::EmbeddedResources());
  World world = headless.game.world;
  GetParam().set(world);
  EXPECT_EQ(Fault(world), GetParam().fault);
}

INSTANTIATE_TEST_SUITE_P(Edges, WorldRangeEdge, ::testing::ValuesIn(kEdges),
                         [](const ::testing::TestParamInfo<Edge>& info) {
                           return std::string(info.param.name);
                         });

// Run under the sanitizers, any index past a table is a finding here.
TEST(WorldRanges, TheRulesStayInsideTheirTablesWhateverTheWorldHolds) {
  constexpr std::int16_t kWild[] = {-32768, -1, 6, 61, 32767};
  for (const std::int16_t wild : kWild) {
    SCOPED_TRACE(wild);
    sim::RecorderHost host;
    sim::HeadlessGame headless(host, 9, 569, 385, gfx::EmbeddedResources());
    World& w = headless.game.world;
    w.LastBee = w.LastActiveBee = wild;
    w.CansLeft = wild;
    for (int i = 0; i < kBeeSlots; ++i) {
      w.BeeKind[i] = wild;
      w.BeeFrame[i] = wild;
      w.BeeY[i] = static_cast<std::int16_t>(100 + i);
    }
    for (int i = 0; i < kShotSlots; ++i) {
      // Shots in flight over the swarm, so that kills look up the wild kinds.
      w.SprayLife[i] = 10;
      w.SprayX[i] = w.BeeX[i];
      w.SprayY[i] = w.BeeY[i];
      w.SprayFrame[i] = w.PoofFrame[i] = wild;
    }
    w.CanFadeFrame = wild;
    for (int t = 0; t < 300 && w.GameRunning; ++t) headless.game.Timer1Timer();
  }
}

}  // namespace
}  // namespace zumbra::game
