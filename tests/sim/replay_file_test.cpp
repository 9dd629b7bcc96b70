// A recorded game played back headless reaches the same world at every check, in process and
// through zumbra-sim --replay; a changed input is caught at its tick, and a damaged file is
// refused with its line number and exit status 2.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/replay.h"
#include "gfx/bitmap_resource.h"
#include "recorded_game.h"
#include "replay_run.h"

namespace zumbra::sim {
namespace {

namespace fs = std::filesystem;

// Plays the scripted player from a new game; ends by game over, or after `max_ticks` as New
// Game or closing the window would end it.
game::Replay RecordGame(std::uint64_t seed, std::int32_t max_ticks) {
  const KeptReplay kept = RecordScripted({.seed = seed, .ticks = max_ticks});
  EXPECT_EQ(kept.count, 1);
  EXPECT_TRUE(kept.complete);
  return kept.replay;
}

TEST(ReplayPlayback, AGameToItsGameOverPlaysBackToTheSameEnd) {
  const game::Replay replay = RecordGame(31, 100000);
  EXPECT_GT(replay.final_tick, 200);
  EXPECT_GT(replay.final_score, 0) << "the scripted player should kill bees";
  EXPECT_EQ(replay.checks.size(), static_cast<std::size_t>(replay.final_tick / 100));
  const ReplayRun run = PlayReplay(replay, gfx::EmbeddedResources());
  EXPECT_EQ(run.verdict.outcome, game::WatchVerdict::Outcome::Matched);
  EXPECT_EQ(run.output["world"]["Score"], replay.final_score);
  EXPECT_EQ(run.output["world"]["GameRunning"], false);
}

// The game is stopped after its last tick, but the world printed is the one recorded, whose
// game was still running when New Game ended it.
TEST(ReplayPlayback, AGameEndedByNewGameStopsRunningAfterItsLastTick) {
  const game::Replay replay = RecordGame(8, 150);
  EXPECT_EQ(replay.final_tick, 150);
  const ReplayRun run = PlayReplay(replay, gfx::EmbeddedResources());
  EXPECT_EQ(run.verdict.outcome, game::WatchVerdict::Outcome::Matched);
  EXPECT_EQ(run.output["world"]["GameRunning"], true);
  EXPECT_EQ(run.output["events"].back()["call"], "FocusNewGame");
}

// Recorded in the window: moves, shots, kills and three lost cans to game over. A change to
// the rules that alters play makes it fail.
TEST(ReplayPlayback, TheGoldenWindowGameStillPlaysToItsEnd) {
  std::ifstream in(fs::path(ZUMBRA_REPLAY_DIR) / "window_game.zrp", std::ios::binary);
  ASSERT_TRUE(in);
  const game::Replay replay = game::ReadReplay(in);
  const ReplayRun run = PlayReplay(replay, gfx::EmbeddedResources());
  EXPECT_EQ(run.verdict.outcome, game::WatchVerdict::Outcome::Matched)
      << "differs at tick " << run.verdict.tick;
  EXPECT_EQ(run.output["world"]["Score"], 800);
  EXPECT_EQ(run.output["world"]["CansLeft"], 0);
  EXPECT_EQ(run.verdict.tick, 763);
}

TEST(ReplayFile, WritingWhatWasReadGivesTheSameText) {
  const std::string text = ReplayText(RecordGame(31, 400));
  std::istringstream in(text);
  EXPECT_EQ(ReplayText(game::ReadReplay(in)), text);
  EXPECT_EQ(text.rfind("zumbra-replay 2\nplayfield 569 385\nbefore-random ", 0), 0u);
  EXPECT_NE(text.find("\ncarry BeeScoreTable 10 20 40 80 160 320\ncarry SprayFrame "),
            std::string::npos);
  // One move per tick survives: the first of each pair was folded into the second.
  EXPECT_NE(text.find("\n1 move 87\n1 keyup\n2 move 124\n"), std::string::npos);
  EXPECT_EQ(text.find("\n1 move 113\n"), std::string::npos);
}

class ReplayCli : public ::testing::Test {
 protected:
  fs::path dir =
      fs::temp_directory_path() / ("zumbra-replay-cli-" + std::to_string(::getpid()) + "-" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override { fs::remove_all(dir); }

  struct Result {
    int status;
    std::string out, err;
  };
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  Result Replay(const std::string& text) {
    std::ofstream(dir / "game.zrp", std::ios::binary) << text;
    const std::string cmd = std::string(ZUMBRA_SIM) + " --replay " + (dir / "game.zrp").string() +
                            " >" + (dir / "out").string() + " 2>" + (dir / "err").string();
    const int raw = std::system(cmd.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Read(dir / "out"), Read(dir / "err")};
  }
};

TEST_F(ReplayCli, AMatchingReplayExitsZeroWithTheRecordedScore) {
  const game::Replay replay = RecordGame(31, 100000);
  const Result res = Replay(ReplayText(replay));
  ASSERT_EQ(res.status, 0) << res.err;
  EXPECT_EQ(nlohmann::json::parse(res.out)["world"]["Score"], replay.final_score);
}

TEST_F(ReplayCli, OneChangedInputNamesTheTickWhereTheWorldDiffers) {
  auto lines = SplitLines(ReplayText(RecordGame(31, 100000)));
  bool changed = false;
  for (auto& line : lines) {
    if (line.rfind("200 move ", 0) == 0) {
      line = "200 move " + std::to_string(std::stoi(line.substr(9)) > 280 ? 100 : 450);
      changed = true;
    }
  }
  ASSERT_TRUE(changed);
  const Result res = Replay(JoinLines(lines));
  EXPECT_EQ(res.status, kReplayDiverged);
  EXPECT_NE(res.err.find("differs from the recording at tick 200"), std::string::npos) << res.err;
}

TEST_F(ReplayCli, AWrongEndLineIsADivergenceAtTheFinalTick) {
  const game::Replay replay = RecordGame(8, 150);
  auto lines = SplitLines(ReplayText(replay));
  lines.back() = "end 150 " + std::to_string(replay.final_score + 10) + " " +
                 lines.back().substr(lines.back().rfind(' ') + 1);
  const Result res = Replay(JoinLines(lines));
  EXPECT_EQ(res.status, kReplayDiverged);
  EXPECT_NE(res.err.find("at tick 150"), std::string::npos) << res.err;
}

// What came before New Game fills lines 3 to 8 (before-random, then the carried fields with
// BeeScoreTable on 5), random is line 9, the world lines fill 10 to 44 (CanX on 12, BeeX on
// 24); the input starts on line 45.
constexpr int kFirstBodyLine = 45;
using Lines = std::vector<std::string>;

int Replace(Lines& l, int line, const std::string& text) {
  l[line - 1] = text;
  return line;
}
int InsertAfter(Lines& l, const std::string& prefix, const std::string& text) {
  for (std::size_t i = 0; i < l.size(); ++i) {
    if (l[i].rfind(prefix, 0) == 0) {
      l.insert(l.begin() + static_cast<std::ptrdiff_t>(i) + 1, text);
      return static_cast<int>(i) + 2;
    }
  }
  return -1;
}

struct Damage {
  const char* name;
  // Damages the file and answers the line number the refusal must name.
  std::function<int(Lines&)> damage;
  const char* says;  // a part of the reason
};

const Damage kDamages[] = {
    {"empty_file",
     [](auto& l) {
       l.clear();
       return 1;
     },
     "ends before"},
    {"bad_header", [](auto& l) { return Replace(l, 1, "zumbra-scores 1"); }, "not a replay file"},
    {"unknown_version", [](auto& l) { return Replace(l, 1, "zumbra-replay 3"); },
     "unknown replay version"},
    {"playfield_too_small", [](auto& l) { return Replace(l, 2, "playfield 10 385"); },
     "playfield width"},
    {"even_increment", [](auto& l) { return Replace(l, 9, l[8].substr(0, l[8].size() - 1) + "2"); },
     "odd"},
    {"even_increment_before",
     [](auto& l) { return Replace(l, 3, l[2].substr(0, l[2].size() - 1) + "2"); },
     "before-random increment must be odd"},
    {"a_daily_of_no_day", [](auto& l) { return Replace(l, 3, "daily 2026-02-29"); },
     "expected \"daily YYYY-MM-DD\""},
    {"carry_missing",
     [](auto& l) {
       l.erase(l.begin() + 3);
       return 4;
     },
     "carry StingerCooldown"},
    {"a_score_table_the_rules_never_fill",
     [](auto& l) { return Replace(l, 5, "carry BeeScoreTable 10 20 40 80 160 9999"); },
     "BeeScoreTable[5]: 9999"},
    {"a_cool_down_no_sting_leaves",
     [](auto& l) { return Replace(l, 4, "carry StingerCooldown 6"); },
     "StingerCooldown: 6 is outside 0..5"},
    {"a_spray_frame_past_the_strip",
     [](auto& l) { return Replace(l, 6, "carry SprayFrame 0 0 4 0 0 0 0 0 0 0 0"); },
     "SprayFrame[2]: 4 is outside 0..3"},
    {"a_spray_step_no_shot_sets",
     [](auto& l) { return Replace(l, 7, "carry SprayDY 0 -20 0 0 0 0 0 0 0 7 0"); },
     "SprayDY[9]: 7 is none of 0, -20"},
    {"world_field_missing",
     [](auto& l) {
       l.erase(l.begin() + 11);
       return 12;
     },
     "world CanX"},
    {"value_out_of_range", [](auto& l) { return Replace(l, 12, "world CanX 40000"); }, "CanX"},
    {"short_table", [](auto& l) { return Replace(l, 24, "world BeeX 1 2 3"); }, "61 values"},
    {"unknown_event", [](auto& l) { return Replace(l, kFirstBodyLine + 1, "2 fly"); },
     "unknown event"},
    {"missing_argument", [](auto& l) { return Replace(l, kFirstBodyLine + 1, "2 move"); },
     "expected"},
    {"ticks_go_backwards", [](auto& l) { return InsertAfter(l, "5 ", "1 press"); },
     "ticks out of order"},
    {"input_after_its_tick_was_checked",
     [](auto& l) { return InsertAfter(l, "100 check", "100 press"); }, "ticks out of order"},
    {"bad_check_value", [](auto& l) { return InsertAfter(l, "100 check", "120 check 12"); },
     "hexadecimal"},
    {"no_end_line",
     [](auto& l) {
       l.pop_back();
       return static_cast<int>(l.size()) + 1;
     },
     "ends before its end line"},
    {"text_after_the_end",
     [](auto& l) {
       l.push_back("1 press");
       return static_cast<int>(l.size());
     },
     "follow the end"},
};

TEST_F(ReplayCli, DamagedFilesAreRefusedWithTheirLineNumber) {
  const auto good = SplitLines(ReplayText(RecordGame(8, 150)));
  for (const Damage& d : kDamages) {
    SCOPED_TRACE(d.name);
    auto lines = good;
    const int line = d.damage(lines);
    ASSERT_GT(line, 0);
    const Result res = Replay(JoinLines(lines));
    EXPECT_EQ(res.status, 2);
    EXPECT_NE(res.err.find(": line " + std::to_string(line) + ": "), std::string::npos) << res.err;
    EXPECT_NE(res.err.find(d.says), std::string::npos) << res.err;
    EXPECT_TRUE(res.out.empty());
  }
}

}  // namespace
}  // namespace zumbra::sim
