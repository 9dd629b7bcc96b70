// The RLE8 encoder must give streams the decoder reads back exactly, for every row width:
// each row encoded up to the next multiple of 4 pixels with magenta, absolute stretches of 3
// or more values padded to an even length, an end-of-line per row and one end-of-bitmap.

#include <gtest/gtest.h>

#include <vector>

#include "art_test_support.h"
#include "bmp_writer.h"
#include "gfx/dib.h"
#include "rle8.h"

namespace zumbra::art_test {
namespace {

// Tests the encoder in two ways: by sending generated pictures through BuildSpriteDib and the
// game's decoder, and by walking the raw stream with EncodedRows. The round trip shows that the
// pixels survive, but the decoded picture leaves out the padding, so only the walk can check what
// was put there. MakePixels supplies pictures that call for runs, for literal stretches, or for
// both in one row.
enum class Pattern { kSolid, kAlternating, kRunsAndMixed };

std::vector<std::uint8_t> MakePixels(int width, int height, Pattern pattern) {
  std::vector<std::uint8_t> pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      switch (pattern) {
        case Pattern::kSolid:
          // Every row has a value of its own, so rows that come back in the wrong order are
          // noticed.
          pixels.push_back(static_cast<std::uint8_t>(10 + y));
          break;
        case Pattern::kAlternating:
          // No two neighbours are equal, so there is no run to encode within the picture's own
          // pixels.
          pixels.push_back((x + y) % 2 == 0 ? 35 : 0);
          break;
        case Pattern::kRunsAndMixed:
          // Each group of seven columns starts with three equal pixels, followed by four changing
          // ones. The cast wraps at 256: column 20 in row 0 gives 260, stored as 4.
          pixels.push_back(x % 7 < 3 ? 200 : static_cast<std::uint8_t>(x * 13 + y));
          break;
      }
    }
  }
  return pixels;
}

artc::ArtMap MapOf(int width, int height, std::vector<std::uint8_t> pixels) {
  artc::ArtMap map;
  map.names = {"TEST"};
  map.width = width;
  map.height = height;
  map.pixels = std::move(pixels);
  return map;
}

// Walks a stream checking its structure; returns the pixels of every row as encoded,
// padding included, bottom row first.
std::vector<std::vector<std::uint8_t>> EncodedRows(const std::vector<std::uint8_t>& rle) {
  // One row is open from the start and each end-of-line opens the next, so after the last real row
  // an empty one remains; it is dropped at the end-of-bitmap.
  std::vector<std::vector<std::uint8_t>> rows(1);
  std::size_t at = 0;
  for (;;) {
    EXPECT_LT(at + 1, rle.size()) << "stream ends without an end-of-bitmap";
    // EXPECT_LT does not leave the function, and the ASSERT macros cannot be used in one that
    // returns a value, so the walk has to stop itself here.
    if (at + 1 >= rle.size()) return rows;
    const std::uint8_t count = rle[at], value = rle[at + 1];
    at += 2;
    // A non-zero first byte is a run of that length. After a zero, the second byte means
    // end-of-line (0), end-of-bitmap (1) or the number of literal values that follow.
    if (count > 0) {
      rows.back().insert(rows.back().end(), count, value);
    } else if (value == 0) {
      rows.emplace_back();
    } else if (value == 1) {
      EXPECT_EQ(at, rle.size()) << "bytes after the end-of-bitmap";
      EXPECT_TRUE(rows.back().empty()) << "last row lacks its end-of-line";
      rows.pop_back();
      return rows;
    } else {
      EXPECT_GE(value, 3) << "absolute stretch shorter than 3";
      rows.back().insert(rows.back().end(), rle.begin() + at, rle.begin() + at + value);
      // The filler byte is skipped but not kept as a pixel: 3 values take up 4 bytes, and 4 values
      // also take 4.
      at += value + (value % 2);
    }
  }
}

TEST(art_Rle8, EveryWidthRoundTripsThroughTheDecoder) {
  // Widths 1 to 9 meet every remainder by 4, and so every amount of padding from 0 to 3 pixels.
  for (int width = 1; width <= 9; ++width) {
    for (int height = 1; height <= 3; ++height) {
      for (Pattern pattern : {Pattern::kSolid, Pattern::kAlternating, Pattern::kRunsAndMixed}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + " pattern " +
                     std::to_string(static_cast<int>(pattern)));
        const artc::ArtMap map = MapOf(width, height, MakePixels(width, height, pattern));
        const gfx::DibIndices decoded = gfx::DecodeDibIndices(artc::BuildSpriteDib(map));
        EXPECT_EQ(decoded.width, width);
        EXPECT_EQ(decoded.height, height);
        EXPECT_EQ(decoded.indices, map.pixels);
      }
    }
  }
}

TEST(art_Rle8, RowsArePaddedToAMultipleOfFourWithMagenta) {
  for (int width = 1; width <= 9; ++width) {
    SCOPED_TRACE(width);
    const int height = 2;
    const auto pixels = MakePixels(width, height, Pattern::kRunsAndMixed);
    const auto rows = EncodedRows(artc::EncodeRle8(pixels, width, height, kMagenta));
    ASSERT_EQ(rows.size(), 2u);
    // Integer division rounds up to the next multiple of 4: width 5 gives 8 / 4 * 4 = 8, and width
    // 4 stays 4.
    const std::size_t padded = (static_cast<std::size_t>(width) + 3) / 4 * 4;
    for (int r = 0; r < height; ++r) {
      const int y = height - 1 - r;  // stored bottom row first
      ASSERT_EQ(rows[r].size(), padded);
      for (int x = 0; x < width; ++x) EXPECT_EQ(rows[r][x], pixels[y * width + x]);
      for (std::size_t x = width; x < padded; ++x) EXPECT_EQ(rows[r][x], kMagenta);
    }
  }
}

TEST(art_Rle8, RunsAndStretchesLongerThan255AreSplit) {
  for (Pattern pattern : {Pattern::kSolid, Pattern::kAlternating, Pattern::kRunsAndMixed}) {
    // A count is a single byte, so a solid row of 600 needs at least three runs, such as 255 + 255
    // + 90.
    const artc::ArtMap map = MapOf(600, 2, MakePixels(600, 2, pattern));
    EXPECT_EQ(gfx::DecodeDibIndices(artc::BuildSpriteDib(map)).indices, map.pixels);
  }
}

}  // namespace
}  // namespace zumbra::art_test
