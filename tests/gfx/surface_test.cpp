// A bit-block transfer applies its raster rule and colour conversion to exactly the pixels
// that lie inside both surfaces, and touches nothing else. A surface over lent pixels draws
// in them, and no copy, move or resize makes two surfaces share pixels by mistake.

#include "gfx/surface.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>
#include <vector>

namespace zumbra::gfx {
namespace {

// Builds small surfaces, runs one transfer, fill or move on them, and compares the pixels read
// back with worked values. SetPixelAt and PixelAt carry stored pixels (black is 0xFF000000,
// monochrome bits are 0 or 1), while FillRect, the background and text setters and GetPixel speak
// in colours with red in the low byte. The clipping tests run the same block through BitBlt and
// through the slow ReferenceBlit and compare whole surfaces. The lent pixel tests watch a caller's
// vector to see which surface draws in it.
constexpr Pixel kBlack = 0xFF000000;
constexpr Pixel kWhite = 0xFFFFFFFF;
constexpr Pixel kMagenta = 0xFFFF00FF;

// A colour surface whose every pixel is distinct, so a misplaced copy shows.
Surface Numbered(int w, int h, Pixel base) {
  Surface s(w, h);
  // The step of 64 a row keeps values distinct only while w is at most 64: pixel (3, 2) gets base
  // + 131.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) s.SetPixelAt(x, y, base + static_cast<Pixel>(y * 64 + x));
  return s;
}

TEST(gfx_SurfaceRaster, SameFormatRulesCombinePixelValues) {
  struct Case {
    Rop rop;
    Pixel dst, src, expected;
  };
  // Worked for SrcAnd: F0 & 3C = 30 in each colour byte; the top byte stays FF under both rules.
  // The last two rows are the neutral sources: AND with white and OR with black leave the
  // destination as it was.
  const Case cases[] = {
      {Rop::SrcCopy, 0xFF123456, 0xFFABCDEF, 0xFFABCDEF},
      {Rop::SrcAnd, 0xFFF0F0F0, 0xFF3C3C3C, 0xFF303030},
      {Rop::SrcPaint, 0xFF0F0F00, 0xFF30F00F, 0xFF3FFF0F},
      {Rop::SrcAnd, kMagenta, kWhite, kMagenta},
      {Rop::SrcPaint, kMagenta, kBlack, kMagenta},
  };
  for (const Case& c : cases) {
    Surface dst(1, 1), src(1, 1);
    dst.SetPixelAt(0, 0, c.dst);
    src.SetPixelAt(0, 0, c.src);
    dst.BitBlt(0, 0, 1, 1, src, 0, 0, c.rop);
    EXPECT_EQ(dst.PixelAt(0, 0), c.expected) << std::hex << static_cast<std::uint32_t>(c.rop);
  }
}

TEST(gfx_SurfaceRaster, ColourToMonochromeMarksTheSourceBackground) {
  Surface src(3, 1);
  src.SetPixelAt(0, 0, kMagenta);
  src.SetPixelAt(1, 0, kBlack);
  src.SetPixelAt(2, 0, 0xFFFF00FE);  // one step off magenta
  // The background that decides the bits is the one set on the colour source, not on the
  // monochrome destination.
  src.SetBkColor(0x02FF00FF);        // the flag byte does not take part in the comparison
  Surface mono(3, 1, true);
  mono.BitBlt(0, 0, 3, 1, src, 0, 0, Rop::SrcCopy);
  EXPECT_EQ(mono.PixelAt(0, 0), 1u);
  EXPECT_EQ(mono.PixelAt(1, 0), 0u);
  EXPECT_EQ(mono.PixelAt(2, 0), 0u);

  // A white fill sets the bits to 1 first, so AND shows the converted source: 1 & 1 stays 1 at
  // magenta, 1 & 0 gives 0 at black.
  mono.FillRect(0, 0, 3, 1, 0x00FFFFFF);
  mono.BitBlt(0, 0, 3, 1, src, 0, 0, Rop::SrcAnd);
  EXPECT_EQ(mono.PixelAt(0, 0), 1u);
  EXPECT_EQ(mono.PixelAt(1, 0), 0u);
}

TEST(gfx_SurfaceRaster, MonochromeToColourTakesTheDestinationColours) {
  Surface mono(2, 1, true);
  // Pixel 1 is not set and relies on a new monochrome surface starting at 0.
  mono.SetPixelAt(0, 0, 1);
  Surface dst(2, 1);
  // Here the colours come from the destination, the colour side of the transfer again; mono's own
  // are left at their defaults.
  dst.SetBkColor(0x000000FF);    // red for 1 bits
  dst.SetTextColor(0x0000FF00);  // green for 0 bits
  dst.BitBlt(0, 0, 2, 1, mono, 0, 0, Rop::SrcCopy);
  EXPECT_EQ(dst.GetPixel(0, 0), 0x000000FFu);
  EXPECT_EQ(dst.GetPixel(1, 0), 0x0000FF00u);

  dst.SetPixelAt(0, 0, 0xFF123456);
  dst.SetPixelAt(1, 0, 0xFF123456);
  // With white for 1 bits and black for 0 bits, AND works as a mask: 0xFF123456 & 0xFFFFFFFF keeps
  // the pixel, 0xFF123456 & 0xFF000000 leaves black.
  dst.SetBkColor(kPaletteWhite);
  dst.SetTextColor(kPaletteBlack);
  dst.BitBlt(0, 0, 2, 1, mono, 0, 0, Rop::SrcAnd);
  EXPECT_EQ(dst.PixelAt(0, 0), 0xFF123456u);
  EXPECT_EQ(dst.PixelAt(1, 0), kBlack);
}

TEST(gfx_SurfaceRaster, MonochromeToMonochromeCopiesBits) {
  Surface a(2, 1, true), b(2, 1, true);
  a.SetPixelAt(1, 0, 1);
  b.BitBlt(0, 0, 2, 1, a, 0, 0, Rop::SrcCopy);
  EXPECT_EQ(b.PixelAt(0, 0), 0u);
  EXPECT_EQ(b.PixelAt(1, 0), 1u);
}

// The definition of a clipped transfer, pixel by pixel: each destination pixel that lies in
// the block and whose source pixel exists takes that source pixel.
void ReferenceBlit(Surface& dst, int dx, int dy, int w, int h, const Surface& src, int sx, int sy) {
  // Walks the destination and not the block, so a block of 2147483647 pixels a side costs no more
  // than a small one. It reads src while writing dst, so the two must not share pixels.
  for (int ty = 0; ty < dst.Height(); ++ty)
    for (int tx = 0; tx < dst.Width(); ++tx) {
      // 64 bits are needed: with dx = -2147483647, tx = 8 gives i = 2147483655, which no int
      // holds.
      const std::int64_t i = std::int64_t{tx} - dx, j = std::int64_t{ty} - dy;
      if (i < 0 || j < 0 || i >= w || j >= h) continue;
      const std::int64_t fx = sx + i, fy = sy + j;
      if (fx < 0 || fy < 0 || fx >= src.Width() || fy >= src.Height()) continue;
      dst.SetPixelAt(tx, ty, src.PixelAt(static_cast<int>(fx), static_cast<int>(fy)));
    }
}

TEST(gfx_SurfaceClipping, TransfersTouchOnlyPixelsInsideBothSurfaces) {
  struct Case {
    int dx, dy, w, h, sx, sy;
  };
  // In {-1, 2, 9, 9, -3, 0} column tx reads source column tx - 2 and the block ends before column
  // 8, so columns 2 to 7 of rows 2 to 5 change. In the row with dx = -2147483647 the block ends
  // exactly at column 0 and nothing changes.
  const Case cases[] = {
      {0, 0, 7, 5, 0, 0},
      {2, 1, 7, 5, 0, 0},
      {-3, -2, 7, 5, 0, 0},
      {1, 1, 4, 3, 2, 1},
      {0, 0, 7, 5, -2, -1},
      {-1, 2, 9, 9, -3, 0},
      {9, 0, 3, 3, 0, 0},
      {0, 0, 3, 3, 7, 0},
      {-200, 0, 40, 40, 0, 0},
      {0, -50, 7, 40, 0, 0},
      {3, 3, 0, 2, 0, 0},
      {3, 3, 2, -2, 0, 0},
      {5, 4, 100, 100, 6, 4},
      {-2147483647, 0, 2147483647, 3, 0, 0},
      {0, 0, 2147483647, 2147483647, -2147483647, -2147483647},
  };
  const Surface src = Numbered(7, 5, 0xFF100000);
  for (const Case& c : cases) {
    // Another base than the source's, so a pixel written by mistake differs from one left alone.
    Surface actual = Numbered(9, 6, 0xFF200000);
    Surface expected = actual;
    actual.BitBlt(c.dx, c.dy, c.w, c.h, src, c.sx, c.sy, Rop::SrcCopy);
    ReferenceBlit(expected, c.dx, c.dy, c.w, c.h, src, c.sx, c.sy);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 9; ++x)
        ASSERT_EQ(actual.PixelAt(x, y), expected.PixelAt(x, y))
            << "case " << c.dx << "," << c.dy << " " << c.w << "x" << c.h << " from " << c.sx << ","
            << c.sy << " at " << x << "," << y;
  }
}

TEST(gfx_SurfaceClipping, OverlappingTransferWithinOneSurfaceReadsTheOldPixels) {
  // Both signs matter: copying upwards with shift {1, 0} would put pixel 0 into pixel 1 and then
  // read that new value for pixel 2.
  const int shifts[][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {2, 2}, {-2, -1}};
  for (const auto& shift : shifts) {
    Surface s = Numbered(8, 6, 0xFF000000);
    Surface expected = s;
    // ReferenceBlit needs an untouched source, since reading from its own destination would pick
    // up moved pixels.
    const Surface before = s;
    s.BitBlt(shift[0], shift[1], 8, 6, s, 0, 0, Rop::SrcCopy);
    ReferenceBlit(expected, shift[0], shift[1], 8, 6, before, 0, 0);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x) ASSERT_EQ(s.PixelAt(x, y), expected.PixelAt(x, y));
  }
}

TEST(gfx_SurfaceClipping, FillRectStaysInside) {
  Surface s(4, 3);
  // The arguments are left, top, right and bottom, with right and bottom excluded: columns 0 and 1
  // of rows 1 and 2 turn blue.
  s.FillRect(-5, 1, 2, 99, 0x00FF0000);  // blue
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(s.GetPixel(x, y), (y >= 1 && x < 2) ? 0x00FF0000u : 0u) << x << "," << y;
  s.FillRect(10, 10, 20, 20, 0x00FFFFFF);
  s.FillRect(3, 0, 1, 3, 0x00FFFFFF);  // right before left: empty
  EXPECT_EQ(s.GetPixel(3, 0), 0u);
}

TEST(gfx_SurfaceCanvas, ColoursStartWhiteOnBlackAndSettersReturnTheOldOne) {
  Surface s(1, 1);
  EXPECT_EQ(s.BkColor(), 0x00FFFFFFu);
  EXPECT_EQ(s.TextColor(), 0x00000000u);
  EXPECT_EQ(s.SetBkColor(0x02123456), 0x00FFFFFFu);
  // The old colour comes back with its flag byte 0x02, which GetPixel, by contrast, drops.
  EXPECT_EQ(s.SetBkColor(0), 0x02123456u);
  EXPECT_EQ(s.SetTextColor(7), 0u);
}

TEST(gfx_SurfaceCanvas, PixelReadGivesPlainColours) {
  Surface colour(2, 1);
  colour.SetPixelAt(0, 0, PixelFromColor(0x02332211));
  EXPECT_EQ(colour.GetPixel(0, 0), 0x00332211u);
  EXPECT_EQ(colour.GetPixel(-1, 0), 0u);
  // Column 2 is the first past the right edge; reads outside give 0.
  EXPECT_EQ(colour.GetPixel(2, 0), 0u);
  Surface mono(1, 1, true);
  EXPECT_EQ(mono.GetPixel(0, 0), 0u);
  mono.SetPixelAt(0, 0, 1);
  EXPECT_EQ(mono.GetPixel(0, 0), 0x00FFFFFFu);
}

}  // namespace
TEST(LentPixelsTest, TheSurfaceDrawsInThemAndCopiesOwnTheirOwn) {
  // Filled with a nonzero value so that the clearing by the constructor shows.
  std::vector<Pixel> lent(6 * 4, 0x12345678);
  Surface surface(6, 4, lent);
  EXPECT_EQ(lent[0], Pixel{0}) << "its pixels start as a new surface's do";
  surface.FillRect(1, 1, 3, 2, 0x00FF00FF);
  // Rows lie packed one after another, so pixel (1, 1) is element 7.
  EXPECT_EQ(lent[1 * 6 + 1], kMagenta);

  Surface copy = surface;
  copy.FillRect(0, 0, 6, 4, 0x00FFFFFF);
  EXPECT_EQ(lent[0], Pixel{0}) << "the copy drew in the lent pixels";
  EXPECT_EQ(copy.PixelAt(1, 1), kWhite);

  Surface moved = std::move(surface);
  EXPECT_EQ(moved.Row(0), lent.data()) << "a moved surface still draws in the lent pixels";
  Surface assigned;
  assigned = copy;
  EXPECT_NE(assigned.Row(0), copy.Row(0));
  EXPECT_EQ(assigned.PixelAt(1, 1), kWhite);

  // The resize gives the surface pixels of its own; otherwise the white fill would reach lent[0].
  moved.SetSize(2, 2);
  moved.FillRect(0, 0, 2, 2, 0x00FFFFFF);
  EXPECT_EQ(lent[0], Pixel{0}) << "after a resize the lent pixels are left alone";
}

TEST(LentPixelsTest, TooFewPixelsAreRefused) {
  // A 3 by 2 surface needs 6 pixels, one more than lent.
  std::vector<Pixel> lent(5);
  EXPECT_THROW(Surface(3, 2, lent), std::invalid_argument);
}

}  // namespace zumbra::gfx
