// A game played without drawing is the same game: every recorded replay, watched drawn and
// undrawn, reaches the same world and generator after every tick, the same calls and the same
// verdict; undrawn, neither the playfield nor the back buffer changes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "game/game_driver.h"
#include "game/replay.h"
#include "game/replay_file.h"
#include "game/world_check.h"
#include "gfx/bitmap_resource.h"
#include "headless_game.h"
#include "recorder_host.h"

namespace zumbra::verify {
namespace {

namespace fs = std::filesystem;

struct Watched {
  std::vector<std::uint64_t> checks;  // the world's and the generator's, after every tick
  game::WatchVerdict verdict;
  nlohmann::ordered_json calls;  // every host call but the repaints
  bool pictures_changed = false;
};

bool Same(const gfx::Surface& a, const gfx::Surface& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y) {
    if (!std::equal(a.Row(y), a.Row(y) + a.Width(), b.Row(y))) return false;
  }
  return true;
}

Watched Watch(const game::Replay& replay, bool drawing) {
  sim::RecorderHost host;
  sim::HeadlessGame headless(host, 0, replay.width, replay.height, gfx::EmbeddedResources(), false);
  headless.game.SetDrawing(drawing);
  game::GameDriver driver(headless.game, host, headless.random);
  const gfx::Surface space = headless.imgSpace, work = headless.imgWork;
  driver.Watch(replay);
  Watched watched;
  while (driver.Watching()) {
    host.tick = driver.TickCount() + 1;
    driver.Tick();
    watched.checks.push_back(game::WorldCheck(headless.game.world));
    watched.checks.push_back(headless.random.State().state);
  }
  watched.checks.push_back(game::WorldCheck(driver.WatchedWorld()));
  watched.verdict = driver.Verdict();
  watched.calls = host.Events();
  watched.pictures_changed = !Same(space, headless.imgSpace) || !Same(work, headless.imgWork);
  return watched;
}

game::Replay Read(const fs::path& path) { return game::ReadReplayFile(path.string()); }

// Every replay file kept with the tests, and those of the fuzz corpus that the reader takes.
std::vector<fs::path> Replays() {
  std::vector<fs::path> paths;
  for (const char* dir : {ZUMBRA_REPLAY_DIR, ZUMBRA_CORPUS_DIR}) {
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (entry.path().extension() != ".zrp") continue;
      try {
        Read(entry.path());
        paths.push_back(entry.path());
      } catch (const game::ReplayError&) {
        if (std::string_view(dir) == ZUMBRA_REPLAY_DIR) paths.push_back(entry.path());
      }
    }
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

class Undrawn : public ::testing::TestWithParam<fs::path> {};

TEST_P(Undrawn, PlaysTheSameGameAsDrawn) {
  const game::Replay replay = Read(GetParam());
  const Watched drawn = Watch(replay, true), undrawn = Watch(replay, false);
  // The replays kept with the tests are whole games of this program's rules.
  if (GetParam().parent_path() == fs::path(ZUMBRA_REPLAY_DIR)) {
    EXPECT_EQ(drawn.verdict.outcome, game::WatchVerdict::Outcome::Matched);
  }
  EXPECT_EQ(undrawn.checks, drawn.checks);
  EXPECT_EQ(undrawn.verdict.outcome, drawn.verdict.outcome);
  EXPECT_EQ(undrawn.verdict.tick, drawn.verdict.tick);
  EXPECT_EQ(undrawn.calls, drawn.calls);
  EXPECT_FALSE(undrawn.pictures_changed);
  EXPECT_TRUE(drawn.pictures_changed || drawn.checks.size() <= 1) << "the drawn game draws";
}

INSTANTIATE_TEST_SUITE_P(Replays, Undrawn, ::testing::ValuesIn(Replays()), [](const auto& info) {
  std::string name = info.param.stem().string();
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
});

}  // namespace
}  // namespace zumbra::verify
