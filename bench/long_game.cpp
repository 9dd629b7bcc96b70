// A made-up player who lasts: finds, for a seed, input that keeps the game running for TICKS
// ticks, and prints it as a zumbra-sim --input script. bench/board-load records such games
// (zumbra-sim --seed SEED --ticks TICKS --input FILE --record) to submit games of one length.
//   zumbra-long-game SEED TICKS
// Short stretches of play are tried from the same moment, world and generator put back between
// tries, until one loses no can; the first of the best is kept.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "game/game_driver.h"
#include "gfx/bitmap_resource.h"
#include "headless_game.h"
#include "recorder_host.h"
#include "verify/verify.h"

namespace {

using namespace zumbra;

constexpr int kStretch = 20;  // ticks tried at a time
constexpr int kTries = 40;

// One stretch: the can is steered to one place, spraying every few ticks.
struct Stretch {
  std::int16_t target = 284;
  int press_every = 3;
};

struct Player {
  sim::RecorderHost host;
  sim::HeadlessGame headless;
  game::GameDriver driver;

  explicit Player(std::uint64_t seed)
      : headless(host, seed, verify::kBoardWidth, verify::kBoardHeight, gfx::EmbeddedResources(),
                 false),
        driver(headless.game, host, headless.random) {
    driver.NewGame();
    headless.game.SetDrawing(false);
  }

  void Play(const Stretch& s, int from, std::vector<std::string>* script) {
    for (int t = from; t < from + kStretch && host.timer_enabled; ++t) {
      driver.MouseMove(s.target);
      if (script) script->push_back(std::to_string(t) + " move " + std::to_string(s.target));
      if (t % s.press_every == 0) {
        driver.MouseDown();
        if (script) script->push_back(std::to_string(t) + " press");
      }
      driver.Tick();
    }
  }
};

// The stretch from tick `from` that keeps the most cans, found by playing each from the same
// moment.
Stretch Choose(Player& player, int from, std::mt19937& pick) {
  const game::World world = player.headless.game.world;
  const game::RandomState random = player.headless.random.State();
  Stretch best;
  int best_cans = -1;
  for (int i = 0; i < kTries && best_cans < world.CansLeft; ++i) {
    const Stretch s{static_cast<std::int16_t>(20 + pick() % 530), 2 + static_cast<int>(pick() % 4)};
    player.Play(s, from, nullptr);
    const game::World& after = player.headless.game.world;
    const int cans = after.GameRunning ? after.CansLeft : -1;
    if (cans > best_cans) best = s, best_cans = cans;
    player.headless.game.world = world;
    player.headless.random.Restore(random);
    player.host.timer_enabled = true;
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: zumbra-long-game SEED TICKS\n");
    return 2;
  }
  const std::uint64_t seed = std::strtoull(argv[1], nullptr, 10);
  const int ticks = std::atoi(argv[2]);
  Player player(seed);
  std::mt19937 pick(static_cast<std::uint32_t>(seed));
  std::vector<std::string> script;
  for (int from = 1; from <= ticks; from += kStretch) {
    player.Play(Choose(player, from, pick), from, &script);
    if (!player.headless.game.world.GameRunning) {
      std::fprintf(stderr, "zumbra-long-game: seed %s lost every can at tick %d\n", argv[1],
                   from);
      return 1;
    }
  }
  for (const auto& line : script) std::printf("%s\n", line.c_str());
  return 0;
}
