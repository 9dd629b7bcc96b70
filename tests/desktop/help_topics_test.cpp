// The help file is read topic by topic: each marker opens a topic under its context number
// and everything up to the next marker is its body.

#include "desktop/dialogs/help_topics.h"

#include <gtest/gtest.h>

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

TEST(ParseHelpTopics, TheShippedFileHasEveryContextTheProgramAsksFor) {
  FILE* file = std::fopen(ZUMBRA_HELP_FILE, "rb");
  ASSERT_NE(file, nullptr);
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
  std::fclose(file);
  const auto topics = ParseHelpTopics(text);
  for (const int context : {1, 1000, 2000, 3000, 4000, 5000}) {
    ASSERT_TRUE(topics.contains(context)) << context;
    EXPECT_FALSE(topics.at(context).body.empty()) << context;
  }
}

}  // namespace
}  // namespace zumbra::app
