// Golden-master replays: a seed, a starting state and a stream of input must give exactly
// the checked-in world and calls, tick for tick. Set ZUMBRA_UPDATE_REPLAYS=1 to rewrite the
// expectations after a deliberate change, and review the diff.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "gfx/bitmap_resource.h"
#include "runner.h"

namespace zumbra::sim {
namespace {

namespace fs = std::filesystem;

struct Replay {
  const char* name;
  std::uint64_t seed;
  std::optional<std::int64_t> ticks;
  bool has_state, has_input;
};

// Each replay lives in replays/<name>/ with state.json and input.txt as flagged, and
// expected.json.
const Replay kReplays[] = {
    {"idle_to_game_over", 7, std::nullopt, false, false},
    {"mouse_sweeps_and_fires", 11, std::nullopt, false, true},
    {"keys_pause_and_restart", 23, 900, false, true},
    {"full_swarm_near_threshold", 5, 400, true, true},
    {"pause_twice_after_a_lost_game", 3, 20, true, true},
};

// Names the replay in test listings instead of dumping its bytes.
void PrintTo(const Replay& replay, std::ostream* os) { *os << replay.name; }

fs::path ReplayDir(const char* name) {
  return fs::path(ZUMBRA_REPLAY_DIR) / name;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string RunReplay(const Replay& replay) {
  RunOptions options;
  options.seed = replay.seed;
  options.ticks = replay.ticks;
  if (replay.has_state)
    options.state = nlohmann::json::parse(ReadText(ReplayDir(replay.name) / "state.json"));
  if (replay.has_input) {
    std::ifstream in(ReplayDir(replay.name) / "input.txt");
    options.input = ParseInput(in);
  }
  return Run(options, gfx::EmbeddedResources()).dump(1) + "\n";
}

class ReplayTest : public ::testing::TestWithParam<Replay> {};

TEST_P(ReplayTest, MatchesTheCheckedInWorldAndCalls) {
  const Replay& replay = GetParam();
  const std::string actual = RunReplay(replay);
  const fs::path expected_path = ReplayDir(replay.name) / "expected.json";
  if (std::getenv("ZUMBRA_UPDATE_REPLAYS")) {
    std::ofstream(expected_path, std::ios::binary) << actual;
  }
  ASSERT_TRUE(fs::exists(expected_path)) << expected_path;
  const std::string expected = ReadText(expected_path);
  if (actual != expected) {
    const auto a = nlohmann::json::parse(actual), e = nlohmann::json::parse(expected);
    FAIL() << "replay differs: " << nlohmann::json::diff(e, a).dump(1).substr(0, 4000);
  }
}

TEST_P(ReplayTest, TheSameSeedAndInputGiveTheSameBytesTwice) {
  EXPECT_EQ(RunReplay(GetParam()), RunReplay(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Replays, ReplayTest, ::testing::ValuesIn(kReplays),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Replay, AGameWithNoInputEndsInGameOver) {
  RunOptions options;
  options.seed = 99;
  const auto out = sim::Run(options, gfx::EmbeddedResources());
  EXPECT_EQ(out["world"]["CansLeft"], 0);
  EXPECT_EQ(out["world"]["GameRunning"], false);
  bool message = false;
  for (const auto& e : out["events"]) {
    if (e["call"] == "ShowGameOverMessage") {
      message = true;
      EXPECT_EQ(e["text"], "Game Over !\r\n\r\nNo more Insecticide.\r\n\r\nScore = " +
                               std::to_string(out["world"]["Score"].get<int>()));
    }
  }
  EXPECT_TRUE(message);
}

}  // namespace
}  // namespace zumbra::sim
