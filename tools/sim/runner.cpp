/*
 * Drives one headless game from scripted input and returns its final world and events as JSON.
 * Setup runs in a fixed order: recorder, generator state, new game, then the optional state laid
 * over it. Each round of the loop delivers that tick's input, ticks the driver if the timer is on,
 * and writes the pictures asked for.
 */
#include "runner.h"

#include <optional>

#include "game/game_driver.h"
#include "headless_game.h"
#include "png_writer.h"
#include "recorder_host.h"
#include "world_json.h"

namespace zumbra::sim {

namespace {

void Apply(const InputEvent& event, game::GameDriver& driver) {
  switch (event.kind) {
    case InputEvent::Kind::Move:
      driver.MouseMove(static_cast<std::int16_t>(event.arg));
      break;
    case InputEvent::Kind::Press:
      driver.MouseDown();
      break;
    case InputEvent::Kind::Key:
      driver.KeyDown(static_cast<std::uint16_t>(event.arg));
      break;
    case InputEvent::Kind::KeyUp:
      driver.KeyUp();
      break;
    case InputEvent::Kind::Pause:
      driver.Pause();
      break;
    case InputEvent::Kind::NewGame:
      driver.NewGame();
      break;
  }
}

bool Finished(const RunOptions& options, std::int64_t tick, const RecorderHost& host,
              std::size_t next_input) {
  // A given tick count overrides the other rules: the run goes on with the timer off and is not
  // held to kMaxTicks.
  if (options.ticks) return tick >= *options.ticks;
  const bool input_left = next_input < options.input.size();
  // Input still to come keeps a stopped game going, since a later event may resume it or start
  // another.
  return (!host.timer_enabled && !input_left) || tick >= kMaxTicks;
}

}  // namespace

nlohmann::ordered_json Run(const RunOptions& options, const gfx::ResourceStore& store) {
  RecorderHost host;
  HeadlessGame headless(host, options.seed, options.width, options.height, store, false);
  game::Game& game = headless.game;
  game::GameDriver driver(game, host, headless.random);
  // The recorder's buffers are large: made only when a recording is asked for.
  std::optional<game::ReplayRecorder> recorder;
  if (options.recorded != nullptr) driver.SetRecorder(&recorder.emplace(), options.recorded);
  if (!options.daily.empty()) headless.random.Restore(options.daily_random);
  driver.NewGame(options.daily);
  if (options.state) {
    ApplyState(*options.state, game.world, host);
    // A state that says paused starts with the timer off, as Pause leaves it.
    if (host.pause_checked) host.timer_enabled = false;
  }

  std::size_t next_input = 0;
  std::int64_t tick = 0;
  while (!Finished(options, tick, host, next_input)) {
    host.tick = ++tick;
    // Input must be sorted by tick, from 1 up: an event whose tick has passed never matches again
    // and holds back those behind it.
    while (next_input < options.input.size() && options.input[next_input].tick == tick) {
      Apply(options.input[next_input++], driver);
    }
    if (host.timer_enabled) driver.Tick();
    const auto [first, last] = options.pngs.equal_range(tick);
    for (auto it = first; it != last; ++it) WritePng(headless.imgWork, it->second);
  }
  driver.EndRecording();
  nlohmann::ordered_json out;
  out["world"] = WorldToJson(game.world, host);
  out["events"] = host.Events();
  return out;
}

}  // namespace zumbra::sim
