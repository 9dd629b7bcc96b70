/*
 * Replays a recorded game without a window and reports whether it came out the same. RunReplayFile
 * reads the file, PlayReplay ticks a driver until it stops watching, and the final world, the
 * events and the verdict travel back in a ReplayRun. The JSON is printed before the verdict is
 * looked at, so a diverged replay still shows its world.
 */
#include "replay_run.h"

#include <cstdio>
#include <iostream>
#include <utility>

#include "game/replay_file.h"
#include "support/errors.h"

#include "headless_game.h"
#include "recorder_host.h"
#include "world_json.h"

namespace zumbra::sim {

ReplayRun PlayReplay(game::Replay replay, const gfx::ResourceStore& store) {
  RecorderHost host;
  HeadlessGame headless(host, 0, replay.width, replay.height, store, false);
  game::GameDriver driver(headless.game, host, headless.random);
  driver.Watch(std::move(replay));
  while (driver.Watching()) {
    // The count covers the ticks already run, so one is added to stamp calls with the tick about
    // to run.
    host.tick = driver.TickCount() + 1;
    driver.Tick();
  }
  ReplayRun run;
  run.output["world"] = WorldToJson(driver.WatchedWorld(), host);
  run.output["events"] = host.Events();
  run.verdict = driver.Verdict();
  return run;
}

int RunReplayFile(const std::string& path, const gfx::ResourceStore& store) {
  game::Replay replay;
  try {
    replay = game::ReadReplayFile(path);
  } catch (const game::ReplayError& e) {
    std::cerr << "zumbra-sim: --replay: " << path << ": " << e.what() << '\n';
    return 2;
  } catch (const EInOutError& e) {
    std::cerr << "zumbra-sim: --replay: " << e.what() << '\n';
    return 2;
  }
  const ReplayRun run = PlayReplay(std::move(replay), store);
  std::cout << run.output.dump(1) << '\n' << std::flush;
  // Both layers are checked, since a stream may accept text that standard output then fails to
  // take.
  if (!std::cout || std::fflush(stdout) != 0) {
    std::cerr << "zumbra-sim: cannot write the result to standard output\n";
    return 1;
  }
  if (run.verdict.outcome == game::WatchVerdict::Outcome::Matched) return 0;
  std::cerr << "zumbra-sim: --replay: the world differs from the recording at tick "
            << run.verdict.tick << '\n';
  return kReplayDiverged;
}

}  // namespace zumbra::sim
