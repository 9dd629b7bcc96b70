// The command line takes exactly the options it documents, with their values checked, and says
// clearly what is wrong with anything else.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "desktop/window/command_line.h"

namespace zumbra::app {
namespace {

// Argument lists go to ParseCommandLine without the program's name in front, and the tests check
// either the CommandLine it returns or the text of the ECommandLine it throws. Accepted lines have
// tests of their own; refused ones are rows of a table that gtest runs as separate tests. The last
// test searches the help text instead of parsing.
TEST(CommandLineTest, NoArgumentsIsAPlainStart) {
  const CommandLine line = ParseCommandLine({});
  EXPECT_FALSE(line.zoom.has_value());
  EXPECT_FALSE(line.full_screen);
  EXPECT_FALSE(line.help);
  EXPECT_FALSE(line.version);
  EXPECT_FALSE(line.replay.has_value());
}

TEST(CommandLineTest, EveryOptionIsTaken) {
  // --help and --version do not cut the parsing short: options given together are all recorded.
  const CommandLine line = ParseCommandLine({"--zoom", "3", "--fullscreen", "--help", "--version"});
  EXPECT_EQ(line.zoom, 3);
  EXPECT_TRUE(line.full_screen);
  EXPECT_TRUE(line.help);
  EXPECT_TRUE(line.version);
  EXPECT_EQ(ParseCommandLine({"--zoom=2"}).zoom, 2);
}

// Start-up moves to the program's own folder, so the file is named against the folder the
// program was started in.
TEST(CommandLineTest, AReplayFileIsTakenFromTheStartingFolder) {
  // Started in /home/bee, "games/best.zrp" must become /home/bee/games/best.zrp; an absolute path
  // stays as it is.
  EXPECT_EQ(ParseCommandLine({"--replay", "games/best.zrp"}).replay,
            (std::filesystem::current_path() / "games/best.zrp").string());
  EXPECT_EQ(ParseCommandLine({"--replay=/tmp/a.zrp"}).replay, "/tmp/a.zrp");
  // A file alone, as the desktop's Exec=zumbra %f hands over a double-clicked replay.
  EXPECT_EQ(ParseCommandLine({"best.zrp", "--zoom", "2"}).replay,
            (std::filesystem::current_path() / "best.zrp").string());
}

// The name becomes part of a gtest test name, so it must be unique and hold only letters, digits
// and underscores.
struct BadLine {
  const char* name;
  std::vector<std::string> arguments;
  std::string message;
};
// gtest finds this by argument-dependent lookup, so it must stay in BadLine's namespace; a failure
// then shows the row's name rather than its raw bytes.
void PrintTo(const BadLine& c, std::ostream* os) { *os << c.name; }

class BadCommandLineTest : public ::testing::TestWithParam<BadLine> {};

TEST_P(BadCommandLineTest, IsRefusedWithItsReason) {
  try {
    ParseCommandLine(GetParam().arguments);
    // Reached only if nothing was thrown. An exception of another type passes the catch below, and
    // gtest reports it as a failure too.
    FAIL() << "accepted";
  } catch (const ECommandLine& error) {
    EXPECT_EQ(error.what(), GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadCommandLineTest,
    ::testing::Values(
        BadLine{"zoom_without_a_value", {"--zoom"}, "--zoom needs a value"},
        BadLine{"zoom_0", {"--zoom", "0"}, "--zoom takes 1, 2, 3 or 4, not \"0\""},
        BadLine{"zoom_5", {"--zoom", "5"}, "--zoom takes 1, 2, 3 or 4, not \"5\""},
        BadLine{"zoom_not_a_number", {"--zoom", "2x"}, "--zoom takes 1, 2, 3 or 4, not \"2x\""},
        BadLine{"zoom_equals_minus_1", {"--zoom=-1"}, "--zoom takes 1, 2, 3 or 4, not \"-1\""},
        BadLine{"replay_without_a_value", {"--replay"}, "--replay needs a value"},
        BadLine{"fullscreen_with_a_value", {"--fullscreen=yes"}, "--fullscreen takes no value"},
        BadLine{"an_unknown_option", {"--frobnicate"}, "unknown option \"--frobnicate\""},
        BadLine{"two_files", {"a.zrp", "b.zrp"}, "only one replay can be watched, not also \"b.zrp\""},
        BadLine{"a_file_after_replay",
                {"--replay", "a.zrp", "b.zrp"},
                "only one replay can be watched, not also \"b.zrp\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLineTest, HelpNamesEveryOption) {
  const std::string help = CommandLineHelp();
  // The placeholders N and FILE are part of the search, so the help must show which options take a
  // value.
  for (const char* option : {"--zoom N", "--fullscreen", "--replay FILE", "--help", "--version"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace zumbra::app
