/*
 * Plays a scripted game through a real driver on a recording host and returns what the recorder
 * hands to its sink once the recording ends, with helpers that turn a replay into text, cut it
 * into lines and join them.
 */
#include "recorded_game.h"

#include <sstream>

#include "gfx/bitmap_resource.h"
#include "headless_game.h"
#include "recorder_host.h"
#include "scripted_play.h"

namespace zumbra::sim {

void KeptReplay::GameRecorded(const game::Replay& recorded, bool whole) {
  replay = recorded;
  complete = whole;
  ++count;
}

KeptReplay RecordScripted(const ScriptedGame& how) {
  RecorderHost host;
  HeadlessGame headless(host, how.seed, how.width, how.height, gfx::EmbeddedResources(), false);
  game::GameDriver driver(headless.game, host, headless.random);
  game::ReplayRecorder recorder;
  KeptReplay kept;
  if (how.second_game) {
    driver.NewGame();
    PlayScripted(driver, headless.game.world, 300);
  }
  // Attached after the warm-up, so that game's ticks play with no recorder set.
  driver.SetRecorder(&recorder, &kept);
  // Restored after the warm-up, which shares this generator, and right before the game that must
  // start from it.
  if (!how.daily.empty()) headless.random.Restore(how.daily_random);
  driver.NewGame(how.daily);
  PlayScripted(driver, headless.game.world, how.ticks);
  driver.EndRecording();
  return kept;
}

std::string ReplayText(const game::Replay& replay) {
  std::ostringstream out;
  game::WriteReplay(replay, out);
  return out.str();
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Ends each line with a newline, the last one too.
std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

}  // namespace zumbra::sim
