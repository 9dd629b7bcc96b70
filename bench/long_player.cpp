/*
 * Searches for input that keeps a headless game alive, one stretch of ticks at a time. From a
 * saved moment it tries random stretches, rewinding the world, the random state and the host's
 * timer flag after each, then plays the best one for good and records its events. Trials and the
 * recorded play share the same code, told apart by whether there is a list to record into.
 */
#include "long_player.h"

#include <random>
#include <stdexcept>

#include "game/game_driver.h"
#include "gfx/bitmap_resource.h"
#include "headless_game.h"
#include "recorder_host.h"
#include "verify/verify.h"

namespace zumbra::bench {

namespace {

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

  void Play(const Stretch& s, int from, std::vector<sim::InputEvent>* input) {
    using Kind = sim::InputEvent::Kind;
    for (int t = from; t < from + kStretch && host.timer_enabled; ++t) {
      driver.MouseMove(s.target);
      if (input) input->push_back({t, Kind::Move, s.target});
      // Counted on the game's ticks, not from the stretch's start: from 21 with press_every 3, it
      // presses at 21, 24 and so on to 39.
      if (t % s.press_every == 0) {
        driver.MouseDown();
        if (input) input->push_back({t, Kind::Press, 0});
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
  // A lost game also scores -1 and so never replaces the best; if every try loses, the default
  // stretch is returned.
  int best_cans = -1;
  // Stops early once a try ends with as many cans as it began with.
  for (int i = 0; i < kTries && best_cans < world.CansLeft; ++i) {
    const Stretch s{static_cast<std::int16_t>(20 + pick() % 530), 2 + static_cast<int>(pick() % 4)};
    player.Play(s, from, nullptr);
    const game::World& after = player.headless.game.world;
    const int cans = after.GameRunning ? after.CansLeft : -1;
    if (cans > best_cans) best = s, best_cans = cans;
    // `after` refers to this same world, so its cans are counted before the rewind.
    player.headless.game.world = world;
    player.headless.random.Restore(random);
    // Play stops when the timer is off, so after a lost try the next would play no ticks.
    player.host.timer_enabled = true;
  }
  return best;
}

}  // namespace

std::vector<sim::InputEvent> LongGame(std::uint64_t seed, int ticks) {
  Player player(seed);
  std::mt19937 pick(static_cast<std::uint32_t>(seed));
  std::vector<sim::InputEvent> input;
  // Whole stretches are played: 50 ticks start stretches at 1, 21 and 41, and the input may run to
  // tick 60.
  for (int from = 1; from <= ticks; from += kStretch) {
    player.Play(Choose(player, from, pick), from, &input);
    if (!player.headless.game.world.GameRunning) {
      throw std::runtime_error("seed " + std::to_string(seed) + " lost every can at tick " +
                               std::to_string(from));
    }
  }
  return input;
}

std::string InputText(const std::vector<sim::InputEvent>& input) {
  std::string text;
  for (const auto& event : input) {
    text += std::to_string(event.tick);
    text += event.kind == sim::InputEvent::Kind::Move ? " move " + std::to_string(event.arg)
                                                      : std::string(" press");
    text += "\n";
  }
  return text;
}

}  // namespace zumbra::bench
