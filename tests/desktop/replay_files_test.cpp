// A placed replay's save clears replays/ of the temporaries that killed saves of other
// replays left there, and never takes one from a save still under way.

#include "desktop/files/replay_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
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

}  // namespace
}  // namespace zumbra::app
