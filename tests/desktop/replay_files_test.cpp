// A placed replay's save clears replays/ of the temporaries that killed saves of other
// replays left there, and never takes one from a save still under way; every game is kept in
// recent/, the newest 20 of them.

#include "desktop/files/replay_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zumbra::app {
namespace {

namespace fs = std::filesystem;

class ReplayFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zumbra-replays-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    previous_ = fs::current_path();
    fs::current_path(root_);
    fs::create_directory(kReplayFolder);
  }
  void TearDown() override {
    fs::current_path(previous_);
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  static fs::path InFolder(const std::string& name) { return fs::path(kReplayFolder) / name; }
  static void Touch(const std::string& name) { std::ofstream(InFolder(name)) << "part"; }

  static std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(kReplayFolder)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path root_;
  fs::path previous_;
};

TEST_F(ReplayFolderTest, KilledSavesOfOtherReplaysLeaveNothingBehindTheNextOne) {
  const std::string killed = ".2026-12-20_10-00-00_1230.zrp.4242.0.tmp";
  const std::string live = ".2026-12-20_11-00-00_990.zrp." + std::to_string(::getpid()) + ".7.tmp";
  const std::vector<std::string> not_ours = {"..1.2.tmp", ".notes.tmp", ".x.zrp.12.tmp",
                                             "notes.txt"};
  Touch(killed);
  Touch(live);
  for (const auto& name : not_ours) Touch(name);
  // A save under way holds its temporary file's lock until the file takes its name.
  const int held = ::open(InFolder(live).c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);

  ReplayFiles files;
  files.MarkPlaced();
  files.GameRecorded(game::Replay{}, true);
  ::close(held);

  std::vector<std::string> names = Names();
  ASSERT_EQ(names.size(), not_ours.size() + 2) << "a placed replay and the live temporary more";
  EXPECT_EQ(std::count(names.begin(), names.end(), killed), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), live), 1);
  for (const auto& name : not_ours) EXPECT_EQ(std::count(names.begin(), names.end(), name), 1);
  EXPECT_EQ(std::count_if(names.begin(), names.end(),
                          [](const std::string& name) { return name.ends_with(".zrp"); }),
            1);
}

// Each game played lands in recent/ under its own name, and the 21st takes the place of the
// first; files of other kinds there stay.
TEST_F(ReplayFolderTest, RecentKeepsTheLastTwentyGames) {
  fs::create_directory(kRecentFolder);
  std::ofstream(fs::path(kRecentFolder) / "notes.txt") << "mine";
  ReplayFiles files;
  std::vector<std::string> first_names;
  for (int game = 0; game < kRecentGames + 3; ++game) {
    game::Replay replay;
    replay.final_score = game;
    files.GameRecorded(replay, true);
    if (game < 3) first_names.push_back(RecentReplayPath(std::time(nullptr), game));
  }
  std::vector<std::string> games;
  for (const auto& entry : fs::directory_iterator(kRecentFolder)) {
    if (entry.path().extension() == ".zrp") games.push_back(entry.path().filename().string());
  }
  ASSERT_EQ(games.size(), static_cast<std::size_t>(kRecentGames));
  EXPECT_TRUE(fs::exists(fs::path(kRecentFolder) / "notes.txt"));
  // The three oldest games went: scores 0, 1 and 2; the newest, 22, is there.
  for (int score : {0, 1, 2}) {
    EXPECT_EQ(std::count_if(games.begin(), games.end(),
                            [&](const std::string& name) {
                              return name.ends_with("_" + std::to_string(score) + ".zrp");
                            }),
              0)
        << score;
  }
  EXPECT_EQ(std::count_if(games.begin(), games.end(),
                          [](const std::string& name) { return name.ends_with("_22.zrp"); }),
            1);
}

TEST(RecentReplayPathTest, ASecondGameOfTheSameSecondGetsANameOfItsOwn) {
  const fs::path folder =
      fs::temp_directory_path() / ("zumbra-recent-" + std::to_string(::getpid()));
  fs::create_directories(folder / kRecentFolder);
  const fs::path previous = fs::current_path();
  fs::current_path(folder);
  const std::time_t when = 1'800'000'000;
  const std::string first = RecentReplayPath(when, 500);
  std::ofstream(first) << "x";
  const std::string second = RecentReplayPath(when, 500);
  EXPECT_NE(first, second);
  EXPECT_TRUE(second.ends_with("_500-2.zrp")) << second;
  EXPECT_TRUE(first.starts_with(std::string(kRecentFolder) + "/")) << first;
  fs::current_path(previous);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace zumbra::app
