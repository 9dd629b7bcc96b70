// The help file is read topic by topic: each marker opens a topic under its context number
// and everything up to the next marker is its body.

#include "desktop/dialogs/help_topics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zumbra::app {
namespace {

TEST(ParseHelpTopics, SplitsTheFileAtItsMarkers) {
  const auto topics = ParseHelpTopics(
      "preamble, not a topic\n"
      "@topic 1 Contents\r\n"
      "<p>first</p>\r\n"
      "@topic 2000   Playing the game\n"
      "<p>second</p>\n"
      "<p>more</p>\n");
  ASSERT_EQ(topics.size(), 2u);
  EXPECT_EQ(topics.at(1).title, "Contents");
  EXPECT_EQ(topics.at(1).body, "<p>first</p>\n");
  EXPECT_EQ(topics.at(2000).title, "Playing the game");
  EXPECT_EQ(topics.at(2000).body, "<p>second</p>\n<p>more</p>\n");
}

TEST(ParseHelpTopics, AMarkerWithoutANumberDropsItsLines) {
  const auto topics =
      ParseHelpTopics("@topic 5 Five\nkept\n@topic about Nothing\nlost\n@topic 6 Six\nalso kept\n");
  ASSERT_EQ(topics.size(), 2u);
  EXPECT_EQ(topics.at(5).body, "kept\n");
  EXPECT_EQ(topics.at(6).body, "also kept\n");
}

std::string ShippedHelp() {
  FILE* file = std::fopen(ZUMBRA_HELP_FILE, "rb");
  if (file == nullptr) return {};
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
  std::fclose(file);
  return text;
}

TEST(ParseHelpTopics, TheShippedFileHasEveryContextTheProgramAsksFor) {
  const auto topics = ParseHelpTopics(ShippedHelp());
  for (const int context : {1, 1000, 2000, 3000, 4000, 5000, 6000}) {
    ASSERT_TRUE(topics.contains(context)) << context;
    EXPECT_FALSE(topics.at(context).body.empty()) << context;
  }
}

// Each menu's topic tells of every item of its menu and of the keys that go with them, and
// says the switches are kept between runs.
TEST(ParseHelpTopics, TheMenuTopicsTellOfEveryItem) {
  const auto topics = ParseHelpTopics(ShippedHelp());
  ASSERT_TRUE(topics.contains(4000) && topics.contains(5000));
  const struct {
    int context;
    std::vector<std::string> words;
  } menus[] = {
      {4000, {"New Game", "High Scores", "Pause", "Watch Replay", "Save Replay As", "Exit",
              "recent", "replays", "Score Board", "Daily Swarm"}},
      {5000, {"Sound", "Music", "Zoom", "Full Screen", "F11", "Escape", "kept", "Score Board"}},
      {6000, {"Send my games", "board-player", "outbox", "never sent", "Watch", "Daily"}},
  };
  for (const auto& menu : menus) {
    for (const std::string& word : menu.words) {
      EXPECT_NE(topics.at(menu.context).body.find(word), std::string::npos)
          << menu.context << ": " << word;
    }
  }
  EXPECT_EQ(topics.at(5000).body.find("not saved"), std::string::npos);
  EXPECT_EQ(topics.at(4000).body.find("Nothing of a running game is kept"), std::string::npos);
}

}  // namespace
}  // namespace zumbra::app
