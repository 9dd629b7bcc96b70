// `zumbra --replay FILE` names its file against the folder the program was started in, before
// start-up moves to the program's own folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "app/replay_option.h"

namespace zumbra::app {
namespace {

TEST(ReplayOption, ARelativeFileIsTakenFromTheStartingFolder) {
  char program[] = "zumbra", flag[] = "--replay", file[] = "games/best.zrp";
  char* argv[] = {program, flag, file};
  const auto replay = ReplayFileArgument(3, argv);
  ASSERT_TRUE(replay.has_value());
  EXPECT_EQ(*replay, (std::filesystem::current_path() / "games/best.zrp").string());
}

TEST(ReplayOption, NoFlagMeansNoReplayAndAFlagWithoutAFileIsRefused) {
  char program[] = "zumbra", flag[] = "--replay";
  char* alone[] = {program};
  EXPECT_FALSE(ReplayFileArgument(1, alone).has_value());
  char* bare[] = {program, flag};
  EXPECT_THROW(ReplayFileArgument(2, bare), std::invalid_argument);
}

}  // namespace
}  // namespace zumbra::app
