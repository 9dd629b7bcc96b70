#include "replay_run.h"

#include <fstream>
#include <iostream>

#include "headless_game.h"
#include "recorder_host.h"
#include "world_json.h"

namespace zumbra::sim {

ReplayRun PlayReplay(const game::Replay& replay, const gfx::ResourceStore& store) {
  RecorderHost host;
  HeadlessGame headless(host, 0, replay.width, replay.height, store, false);
  game::GameDriver driver(headless.game, host, headless.random);
  driver.Watch(replay);
  while (driver.Watching()) {
    host.tick = driver.TickCount() + 1;
    driver.Tick();
  }
  ReplayRun run;
  run.output["world"] = WorldToJson(headless.game.world, host);
  run.output["events"] = host.Events();
  run.verdict = driver.Verdict();
  return run;
}

int RunReplayFile(const std::string& path, const gfx::ResourceStore& store) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << "zumbra-sim: --replay: cannot open " << path << '\n';
    return 2;
  }
  game::Replay replay;
  try {
    replay = game::ReadReplay(in);
  } catch (const game::ReplayError& e) {
    std::cerr << "zumbra-sim: --replay: " << path << ": " << e.what() << '\n';
    return 2;
  }
  const ReplayRun run = PlayReplay(replay, store);
  std::cout << run.output.dump(1) << '\n';
  if (run.verdict.outcome == game::WatchVerdict::Outcome::Matched) return 0;
  std::cerr << "zumbra-sim: --replay: the world differs from the recording at tick "
            << run.verdict.tick << '\n';
  return kReplayDiverged;
}

}  // namespace zumbra::sim
