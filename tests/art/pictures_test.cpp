// The eleven sprite strips must be the DIBs the loader and the sprites expect: their sizes,
// header fields and colour table, a magenta corner and background, and figures that sit on
// the object's position in every frame, in the order the game shows them.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "art_test_support.h"
#include "gfx/bitmap_resource.h"
#include "gfx/dib.h"
#include "gfx/sprite.h"

namespace zumbra::art_test {
namespace {

// Examines the strips at three levels: the stored bytes, the decoded palette indices, and the
// colours that the bitmap loader and the sprite report. kStrips supplies the expected geometry and
// drives most of the loops. Figures are measured with FigureBox, which takes every index other
// than kMagenta as part of the figure and counts frames from the bottom of the strip upwards. The
// wing and effect tests compare such measurements between frames, so they depend on the frame
// order as well as on the drawing.
std::span<const std::uint8_t> Stored(const char* name) {
  return gfx::EmbeddedResources().Find(name);
}

// The colour-table rule, written out independently of the compiler.
gfx::ColorRef ExpectedColour(int i) {
  constexpr std::array<int, 6> kRedBlue = {0, 85, 128, 170, 213, 255};
  constexpr std::array<int, 7> kGreen = {0, 43, 85, 128, 170, 213, 255};
  constexpr std::array<int, 4> kGreys = {63, 107, 149, 195};
  int r, g, b;
  // Red changes fastest, then green, then blue, over 6 x 7 x 6 = 252 combinations. Only 251 are
  // used here, since the last would be white, which sits at 255 instead. Entry 215 gives red 215 %
  // 6 = 5, so 255, green 35 % 7 = 0, so 0, and blue 215 / 42 = 5, so 255: magenta.
  if (i <= 250) {
    r = kRedBlue[i % 6];
    g = kGreen[(i / 6) % 7];
    b = kRedBlue[i / 42];
  } else if (i <= 254) {
    r = g = b = kGreys[i - 251];
  } else {
    r = g = b = 255;
  }
  // A ColorRef holds red in the lowest byte and blue in the third.
  return static_cast<gfx::ColorRef>(r | g << 8 | b << 16);
}

struct Box {
  // The edges are inclusive and start out inverted, beyond any coordinate of a strip, so the first
  // figure pixel sets all four. Width() means something only once count is above 0.
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1, count = 0;
  int Width() const { return right - left + 1; }
};

// The figure (non-magenta) pixels of one frame, in frame coordinates.
Box FigureBox(const gfx::DibIndices& strip, int frame_height, int frame) {
  Box box;
  // Decoded rows run from the top down while frame 0 lies at the bottom. In a strip 160 high with
  // frames of 40, frame 0 starts at row 120 and frame 3 at row 0.
  const int top = strip.height - (frame + 1) * frame_height;
  for (int y = 0; y < frame_height; ++y) {
    for (int x = 0; x < strip.width; ++x) {
      if (strip.indices[static_cast<std::size_t>(top + y) * strip.width + x] == kMagenta) continue;
      // The whole new box is computed from the old one before it is assigned, so the order of the
      // fields does not matter.
      box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x),
             std::max(box.bottom, y), box.count + 1};
    }
  }
  return box;
}

gfx::DibIndices Decoded(const char* name) {
  return gfx::DecodeDibIndices(Stored(name));
}

TEST(art_Pictures, HeaderFieldsOfEveryStrip) {
  for (const StripFacts& s : kStrips) {
    SCOPED_TRACE(s.name);
    const auto dib = Stored(s.name);
    // Guarantees that the header and colour-table offsets read below lie inside the resource.
    ASSERT_GT(dib.size(), 40u + 1024u);
    EXPECT_EQ(Le32(dib, 0), 40u);
    EXPECT_EQ(Le32(dib, 4), static_cast<std::uint32_t>(s.width));
    EXPECT_EQ(Le32(dib, 8), static_cast<std::uint32_t>(s.height));
    EXPECT_EQ(Le16(dib, 12), 1);
    EXPECT_EQ(Le16(dib, 14), 8);
    EXPECT_EQ(Le32(dib, 16), 1u);  // BI_RLE8
    // The image size counts only the compressed stream, without the header and the 256 colours.
    EXPECT_EQ(Le32(dib, 20), dib.size() - 40 - 1024);
    EXPECT_EQ(Le32(dib, 24), 0u);
    EXPECT_EQ(Le32(dib, 28), 0u);
    EXPECT_EQ(Le32(dib, 32), 256u);
    EXPECT_EQ(Le32(dib, 36), 256u);
    EXPECT_EQ(s.height % s.frame_height, 0);
  }
}

TEST(art_Pictures, EveryStripCarriesTheSharedColourTable) {
  for (const StripFacts& s : kStrips) {
    SCOPED_TRACE(s.name);
    const auto dib = Stored(s.name);
    for (int i = 0; i < 256; ++i) {
      const std::size_t at = 40 + 4 * static_cast<std::size_t>(i);
      // The table stores blue, green, red and a zero byte, so the bytes are turned round here to
      // match the ColorRef order of ExpectedColour.
      const gfx::ColorRef rgb = dib[at + 2] | dib[at + 1] << 8 | dib[at] << 16;
      ASSERT_EQ(rgb, ExpectedColour(i)) << "entry " << i;
      ASSERT_EQ(dib[at + 3], 0) << "entry " << i;
    }
    EXPECT_EQ(ExpectedColour(kMagenta), 0xFF00FFu);
  }
}

TEST(art_Pictures, EverySpriteTakesMagentaAsItsTransparentColour) {
  for (const StripFacts& s : kStrips) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(gfx::LoadBitmapResource(s.name)->GetPixel(0, 0), 0xFF00FFu);
    // The sprite's value carries 0x02 in its top byte where GetPixel has 0, so the two differ as
    // numbers although the colour is the same.
    EXPECT_EQ(gfx::TSprite::CreateFromResource(s.name)->TransparentColorRef(), 0x02FF00FFu);
  }
}

TEST(art_Pictures, FigurePixelsNeverShowMagenta) {
  for (const StripFacts& s : kStrips) {
    SCOPED_TRACE(s.name);
    const gfx::DibIndices strip = Decoded(s.name);
    for (std::uint8_t index : strip.indices) {
      if (index != kMagenta) {
        // Another entry with the same colour would look like background although its index is not
        // 215, so the colours are compared as well as the indices.
        ASSERT_NE(strip.color_table[index], 0xFF00FFu) << int{index};
      }
    }
  }
}

TEST(art_Frames, EveryFrameHoldsAFigureCentredOnTheObject) {
  for (const StripFacts& s : kStrips) {
    const gfx::DibIndices strip = Decoded(s.name);
    for (int frame = 0; frame < s.height / s.frame_height; ++frame) {
      SCOPED_TRACE(std::string(s.name) + " frame " + std::to_string(frame));
      const Box box = FigureBox(strip, s.frame_height, frame);
      ASSERT_GT(box.count, 0);
      // The dissolving can drifts as it falls apart; only its first frame is placed.
      if (std::string(s.name) == "CANFADE" && frame > 0) continue;
      // Half pixels arise because the edges are inclusive: a figure from column 5 to 34 has its
      // centre at 19.5, which passes for an anchor of 20. The vertical check allows more play, 3
      // pixels instead of 1.
      EXPECT_NEAR((box.left + box.right) / 2.0, s.anchor_x, 1.0);
      EXPECT_NEAR((box.top + box.bottom) / 2.0, s.anchor_y, 3.0);
    }
  }
}

TEST(art_Frames, NoFigureRunsOverIntoTheNextFrame) {
  for (const StripFacts& s : kStrips) {
    SCOPED_TRACE(s.name);
    const gfx::DibIndices strip = Decoded(s.name);
    for (int boundary = s.frame_height; boundary < s.height; boundary += s.frame_height) {
      for (int x = 0; x < s.width; ++x) {
        // These are the last row of the upper frame and the first row of the lower one, rows 26
        // and 27 for a strip with frames of 27. A figure may touch the edge as long as the pixel
        // directly across is magenta.
        const auto above = strip.indices[static_cast<std::size_t>(boundary - 1) * s.width + x];
        const auto below = strip.indices[static_cast<std::size_t>(boundary) * s.width + x];
        EXPECT_TRUE(above == kMagenta || below == kMagenta) << "row " << boundary << " x " << x;
      }
    }
  }
}

int FigurePixels(const char* name, int frame_height, int frame) {
  return FigureBox(Decoded(name), frame_height, frame).count;
}

TEST(art_Frames, EffectsGrowAndFadeInFrameOrder) {
  // The spray: a thin jet, a small puff, then two larger puffs.
  EXPECT_LT(FigurePixels("SPRAY", 40, 0), FigurePixels("SPRAY", 40, 1));
  EXPECT_LT(FigurePixels("SPRAY", 40, 1), FigurePixels("SPRAY", 40, 2));
  // Frames 2 and 3 are each compared with frame 1 but not with each other, so either may be the
  // larger.
  EXPECT_LT(FigurePixels("SPRAY", 40, 1), FigurePixels("SPRAY", 40, 3));
  // The poof grows over frames 0 to 2, then breaks up.
  EXPECT_LT(FigurePixels("POOF", 40, 0), FigurePixels("POOF", 40, 1));
  EXPECT_LT(FigurePixels("POOF", 40, 1), FigurePixels("POOF", 40, 2));
  EXPECT_LT(FigurePixels("POOF", 40, 3), FigurePixels("POOF", 40, 2));
  // The can dissolves into ever sparser dots.
  for (int frame = 1; frame < 4; ++frame) {
    EXPECT_LT(FigurePixels("CANFADE", 60, frame), FigurePixels("CANFADE", 60, frame - 1));
  }
}

TEST(art_Frames, BeeWingsSpreadWiderInFrameZero) {
  for (int kind = 1; kind <= 6; ++kind) {
    // The bees follow five other strips in kStrips, so kind 1 is entry 5 and kind 6 is entry 10.
    // Adding or moving an entry before them breaks this lookup.
    const StripFacts& s = kStrips[4 + kind];
    SCOPED_TRACE(s.name);
    const gfx::DibIndices strip = Decoded(s.name);
    EXPECT_GT(FigureBox(strip, s.frame_height, 0).Width(),
              FigureBox(strip, s.frame_height, 1).Width());
  }
}

}  // namespace
}  // namespace zumbra::art_test
