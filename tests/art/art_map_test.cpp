// The map reader must stack frames with frame 0 at the bottom and refuse any map that is
// not complete and consistent, naming the line at fault.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "art_map.h"

namespace zumbra::art_test {
namespace {

const std::string kHead =
    "# a test strip\npicture T\nformat strip\nsize 3 4\nframes 2\n"
    "color . 215  # background\ncolor a 1\ncolor b 2\n";

TEST(art_ArtMap, FramesAreStackedFromTheBottomUp) {
  const artc::ArtMap map =
      artc::ParseArtMap(kHead + "frame 0\naaa\na.a\nframe 1\nbbb\n.b.\n", "t.txt");
  EXPECT_EQ(map.names, std::vector<std::string>{"T"});
  EXPECT_EQ(map.FrameHeight(), 2);
  // Frame 1 comes first because it lies on top: "bbb" gives 2 2 2 and ".b." gives 215 2 215, then
  // frame 0 follows with 1 1 1 and 1 215 1. Within a frame the rows keep their order in the text.
  const std::vector<std::uint8_t> expected = {2, 2, 2, 215, 2, 215, 1, 1, 1, 1, 215, 1};
  EXPECT_EQ(map.pixels, expected);
}

TEST(art_ArtMap, SeveralNamesAndTheIconFormat) {
  // The text has no "frames" line, so a single frame must be the default.
  const artc::ArtMap map = artc::ParseArtMap(
      "picture A B\nformat icon16\nsize 1 1\nresolution 10 20\ncolor x 15\nframe 0\nx\n", "i");
  EXPECT_EQ(map.names, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(map.format, artc::ArtFormat::kIcon16);
  EXPECT_EQ(map.x_pels_per_meter, 10);
  EXPECT_EQ(map.y_pels_per_meter, 20);
  EXPECT_EQ(map.pixels, std::vector<std::uint8_t>{15});
}

struct BrokenMap {
  const char* what;
  std::string text;
  const char* message;
};

TEST(art_ArtMap, BrokenMapsAreRefusedWithTheirLine) {
  // Each message is only a part of the expected text, so the wording around it may change. Each
  // text should break one rule before any other, or the parser may report a different fault from
  // the one named.
  const BrokenMap cases[] = {
      {"row too short", kHead + "frame 0\naa\na.a\nframe 1\nbbb\nbbb\n", "t:10: row is 2 wide"},
      {"unknown character", kHead + "frame 0\naza\naaa\nframe 1\nbbb\nbbb\n",
       "t:10: character 'z' has no colour"},
      {"missing frame", kHead + "frame 0\naaa\naaa\n", "frame 1 is missing"},
      {"frame twice", kHead + "frame 0\naaa\naaa\nframe 0\naaa\naaa\n", "given twice"},
      {"frame ends early", kHead + "frame 0\naaa\n", "frame ends early"},
      {"frames do not divide", "picture T\nsize 3 5\nframes 2\n", "not a multiple"},
      {"icon entry past 15", "picture T\nformat icon16\ncolor a 16\n", "out of range"},
      {"character twice", "picture T\ncolor a 1\ncolor a 2\n", "defined twice"},
      {"unknown keyword", "picture T\nsise 3 4\n", "t:2: unknown keyword 'sise'"},
      {"no picture line", "size 1 1\ncolor a 1\nframe 0\na\n", "no 'picture' line"},
      {"not a number", "picture T\nsize 3x 4\n", "'3x' is not a number"},
  };
  for (const BrokenMap& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      artc::ParseArtMap(c.text, "t");
      // Reached only when the parser throws nothing; an exception of another type is not caught
      // here and fails the test as well.
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace zumbra::art_test
