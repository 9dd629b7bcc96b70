// A sprite draws every pixel of its frame except those of the transparent colour, exactly as
// the mask-AND then image-OR pair of transfers would, and leaves the canvas colours as it
// found them.

#include "gfx/sprite.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "dib_builder.h"
#include "gfx/bitmap_resource.h"
#include "support/errors.h"

namespace zumbra::gfx {
namespace {

// TSprite is checked mainly against a reference: DrawnByTransfers paints a copy of the canvas with
// the two raster transfers, Draw paints the canvas itself, and ExpectSamePixels compares them.
// Picture turns rows of text into bitmaps, where a dot is magenta, the usual transparent colour.
// Canvas fills its surface with a blue that ColourOf does not produce, so an untouched pixel can
// be told from a drawn one. Further tests cover how the mask and image are built, copying, and
// sprites loaded from a resource store.
constexpr ColorRef kMagenta = 0x00FF00FF;
constexpr ColorRef kCanvasBlue = 0x00804020;

ColorRef ColourOf(char c) {
  switch (c) {
    case '.':
      return kMagenta;
    case 'k':
      return 0x00000000;
    case 'w':
      return 0x00FFFFFF;
    case 'r':
      return 0x000000FF;
    case 'g':
      return 0x0000FF00;
    case 'y':
      return 0x0000FFFF;
    default:
      // Digits are greys: '1' gives 0x00101010 and '5' gives 0x00505050.
      return 0x00101010u * static_cast<ColorRef>(c - '0');
  }
}

// A bitmap drawn as text, one character per pixel, top row first.
std::unique_ptr<Surface> Picture(const std::vector<std::string>& rows) {
  // The first row sets the width, so there must be at least one row and none may be shorter than
  // the first.
  auto s =
      std::make_unique<Surface>(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
  for (int y = 0; y < s->Height(); ++y)
    for (int x = 0; x < s->Width(); ++x) s->SetPixelAt(x, y, PixelFromColor(ColourOf(rows[y][x])));
  return s;
}

Surface Canvas(int w, int h) {
  Surface canvas(w, h);
  canvas.FillRect(0, 0, w, h, kCanvasBlue);
  return canvas;
}

// What the classic pair of transfers leaves on the canvas.
Surface DrawnByTransfers(const TSprite& sprite, Surface canvas, int x, int y, int frame,
                         int frame_height) {
  // Frames count from the bottom of the strip. With height 8 and frames of 4, frame 0 starts at
  // row 4 and frame 1 at row 0, while frames 2 and -1 give -4 and 8, both outside the strip.
  const int source_y =
      static_cast<std::int16_t>(sprite.Bitmap()->Height() - (frame + 1) * frame_height);
  // These colours expand the one-bit mask: set bits, the transparent pixels, become white and
  // clear bits black. The AND then keeps the canvas under transparent pixels and blackens it under
  // the figure, and the OR fills in the image, which is black wherever it is transparent. In the
  // other order the mask would wipe out the figure.
  canvas.SetBkColor(kPaletteWhite);
  canvas.SetTextColor(kPaletteBlack);
  canvas.BitBlt(x, y, sprite.Mask()->Width(), frame_height, *sprite.Mask(), 0, source_y,
                Rop::SrcAnd);
  canvas.BitBlt(x, y, sprite.Bitmap()->Width(), frame_height, *sprite.Bitmap(), 0, source_y,
                Rop::SrcPaint);
  return canvas;
}

void ExpectSamePixels(const Surface& a, const Surface& b, const std::string& what) {
  // A failed ASSERT leaves only this helper, so the calling test runs on. The loops compare stored
  // pixels, which lets monochrome surfaces be compared too.
  ASSERT_EQ(a.Width(), b.Width());
  ASSERT_EQ(a.Height(), b.Height());
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      ASSERT_EQ(a.PixelAt(x, y), b.PixelAt(x, y)) << what << " at " << x << "," << y;
}

// The dot in the top left corner makes magenta the transparent colour when a sprite takes it from
// the bitmap. The k pixels show that real black is drawn and not taken for transparent.
const std::vector<std::string> kTwoFrames = {
    // frame 1 (top band)
    ".rr..",
    "r.kkr",
    "gg.gg",
    ".y.y.",
    // frame 0 (bottom band)
    "..w..",
    ".kwk.",
    "w.1.w",
    "23.45",
};

TEST(gfx_SpriteDraw, TransparentColourIsSkippedEverywhereAndBlackIsDrawn) {
  auto sprite = TSprite::CreateFromBitmap(Picture(kTwoFrames));
  Surface canvas = Canvas(7, 6);
  sprite->Draw(1, 1, 0, 4, canvas);
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 5; ++i) {
      // Rows 4 to 7 of the text are frame 0, the bottom band.
      const char c = kTwoFrames[4 + j][i];
      const ColorRef expected = c == '.' ? kCanvasBlue : ColourOf(c);
      EXPECT_EQ(canvas.GetPixel(1 + i, 1 + j), expected) << i << "," << j;
    }
  EXPECT_EQ(canvas.GetPixel(0, 0), kCanvasBlue);
  EXPECT_EQ(canvas.GetPixel(6, 5), kCanvasBlue);
}

TEST(gfx_SpriteDraw, EqualsMaskAndThenImagePaintWithTransfers) {
  struct Case {
    int x, y, frame, frame_height;
  };
  // The places cover sprites cut off at each edge and wholly outside the canvas. The frames
  // include 2 and -1, which lie beyond the strip, and the heights include 0, the full 8, and 3,
  // which does not divide the strip evenly.
  const Case cases[] = {
      {0, 0, 0, 4},    {3, 2, 1, 4},  {-2, -1, 0, 4}, {10, 7, 1, 4}, {-200, 0, 0, 4},
      {0, -200, 1, 4}, {-5, 0, 0, 4}, {12, 0, 0, 4},  {2, 2, 2, 4},  {2, 2, -1, 4},
      {1, 1, 0, 8},    {1, 1, 0, 0},  {4, 3, 3, 2},   {-3, 5, 0, 3}, {11, -3, 1, 4},
  };
  auto sprite = TSprite::CreateFromBitmap(Picture(kTwoFrames));
  for (const Case& c : cases) {
    Surface canvas = Canvas(12, 9);
    // The reference works on its own copy of the canvas, so it must be made before Draw changes
    // the original.
    const Surface expected = DrawnByTransfers(*sprite, canvas, c.x, c.y, c.frame, c.frame_height);
    sprite->Draw(c.x, c.y, c.frame, c.frame_height, canvas);
    ExpectSamePixels(canvas, expected,
                     "x " + std::to_string(c.x) + " y " + std::to_string(c.y) + " frame " +
                         std::to_string(c.frame) + "/" + std::to_string(c.frame_height));
  }
}

TEST(gfx_SpriteDraw, EqualsTransfersOnRandomPicturesAndPlaces) {
  // The fixed seed repeats the same pictures on each run, so the round number in a failure message
  // is enough to find the case again.
  std::mt19937 random(1234);
  // The characters are drawn with sizeof palette - 1, which leaves out the closing null. The first
  // four also serve in turn as the transparent colour, so magenta, black, white and red are all
  // tried.
  const char palette[] = ".kwrgy123";
  for (int round = 0; round < 200; ++round) {
    const int w = 1 + random() % 20, frame_height = 1 + random() % 6, frames = 1 + random() % 3;
    std::vector<std::string> rows(frame_height * frames, std::string(w, '.'));
    for (auto& row : rows)
      for (char& c : row) c = palette[random() % (sizeof palette - 1)];
    auto sprite = TSprite::CreateFromBitmapColor(Picture(rows), ColourOf(palette[round % 4]));
    Surface canvas = Canvas(15, 11);
    // x runs from -20 to 19 and y from -15 to 14 on a canvas of 15 x 11, so many sprites are
    // clipped or miss it.
    const int x = static_cast<int>(random() % 40) - 20, y = static_cast<int>(random() % 30) - 15;
    const int frame = static_cast<int>(random() % frames);
    const Surface expected = DrawnByTransfers(*sprite, canvas, x, y, frame, frame_height);
    sprite->Draw(x, y, frame, frame_height, canvas);
    ExpectSamePixels(canvas, expected, "round " + std::to_string(round));
  }
}

TEST(gfx_SpriteDraw, FramesCountFromTheBottomOfTheStrip) {
  // A 160-pixel strip of four 40-pixel bands, each a solid colour of its own.
  auto strip = std::make_unique<Surface>(2, 160);
  const ColorRef band_colour[] = {0x00000011, 0x00000022, 0x00000033, 0x00000044};  // top first
  for (int band = 0; band < 4; ++band)
    strip->FillRect(0, band * 40, 2, band * 40 + 40, band_colour[band]);
  // Without this pixel the corner would make the top band's own colour transparent, and frame 3
  // would not be drawn. The checks below read column 1 to stay clear of it.
  strip->SetPixelAt(0, 0, PixelFromColor(kMagenta));
  auto sprite = TSprite::CreateFromBitmap(std::move(strip));
  for (int frame = 0; frame < 4; ++frame) {
    Surface canvas = Canvas(2, 40);
    sprite->Draw(0, 0, frame, 40, canvas);
    // Frame 0 must show the last colour, 0x44, and frame 3 the first, 0x11. Reading both the first
    // and last row of the frame catches a band that is off by even one row.
    EXPECT_EQ(canvas.GetPixel(1, 0), band_colour[3 - frame]) << frame;
    EXPECT_EQ(canvas.GetPixel(1, 39), band_colour[3 - frame]) << frame;
  }
}

TEST(gfx_SpriteDraw, SingleFrameStripDrawsFrameZero) {
  auto sprite = TSprite::CreateFromBitmap(Picture({".r", "g."}));
  Surface canvas = Canvas(2, 2);
  sprite->Draw(0, 0, 0, 2, canvas);
  EXPECT_EQ(canvas.GetPixel(0, 0), kCanvasBlue);
  EXPECT_EQ(canvas.GetPixel(1, 0), ColourOf('r'));
  EXPECT_EQ(canvas.GetPixel(0, 1), ColourOf('g'));
}

TEST(gfx_SpriteDraw, RestoresTheCanvasColours) {
  auto sprite = TSprite::CreateFromBitmap(Picture(kTwoFrames));
  Surface colour = Canvas(6, 6);
  Surface mono(6, 6, true);
  for (Surface* canvas : {&colour, &mono}) {
    // Drawing through the mask needs other colours on the canvas. The values set here must come
    // back bit for bit, including the 0x02 in the top byte.
    canvas->SetBkColor(0x02123456);
    canvas->SetTextColor(0x00654321);
    sprite->Draw(1, 1, 1, 4, *canvas);
    EXPECT_EQ(canvas->BkColor(), 0x02123456u);
    EXPECT_EQ(canvas->TextColor(), 0x00654321u);
  }
}

TEST(gfx_SpriteDraw, MonochromeCanvasGetsTheTransfers) {
  auto sprite = TSprite::CreateFromBitmap(Picture(kTwoFrames));
  Surface canvas(6, 6, true);
  // The white part ends at x 2 and the sprite covers x 1 to 5, so it is drawn over both bit
  // values.
  canvas.FillRect(0, 0, 3, 6, 0x00FFFFFF);
  const Surface expected = DrawnByTransfers(*sprite, canvas, 1, 1, 0, 4);
  sprite->Draw(1, 1, 0, 4, canvas);
  ExpectSamePixels(canvas, expected, "monochrome");
}

TEST(gfx_SpriteBuild, MaskMarksTransparentPixelsAndTheImageIsBlackenedUnderThem) {
  auto sprite = TSprite::CreateFromBitmap(Picture({".r.", "k.g"}));
  // A 1 marks a transparent pixel. The k at the lower left has 0 although its image pixel is
  // black, so only the mask tells drawn black from background.
  const int expected_mask[2][3] = {{1, 0, 1}, {0, 1, 0}};
  ASSERT_TRUE(sprite->Mask()->Monochrome());
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      EXPECT_EQ(sprite->Mask()->PixelAt(x, y), static_cast<Pixel>(expected_mask[y][x]));
      if (expected_mask[y][x]) {
        EXPECT_EQ(sprite->Bitmap()->GetPixel(x, y), 0u);
      }
    }
  EXPECT_EQ(sprite->Bitmap()->GetPixel(1, 0), ColourOf('r'));
  EXPECT_EQ(sprite->TransparentColorRef(), 0x02FF00FFu);
}

TEST(gfx_SpriteBuild, BlackTransparentColourSkipsBlackeningAndDrawsTheSame) {
  // The same figure on a magenta and on a black background.
  auto with_magenta = TSprite::CreateFromBitmapColor(Picture({".r..", "g..y"}), kMagenta);
  // Here the background is already black, so the image needs no blackening before it can be ORed
  // onto the canvas.
  auto with_black = TSprite::CreateFromBitmapColor(Picture({"krkk", "gkky"}), 0x00000000);
  EXPECT_EQ(with_black->TransparentColorRef(), kPaletteBlack);
  // Blackening would have set white text on the image's canvas.
  EXPECT_EQ(with_black->Bitmap()->TextColor(), 0u);
  EXPECT_EQ(with_magenta->Bitmap()->TextColor(), kPaletteWhite);
  Surface a = Canvas(5, 3), b = Canvas(5, 3);
  with_magenta->Draw(1, 1, 0, 2, a);
  with_black->Draw(1, 1, 0, 2, b);
  ExpectSamePixels(a, b, "black transparent");
}

TEST(gfx_SpriteBuild, FlagByteOfTheColourIsIgnored) {
  auto plain = TSprite::CreateFromBitmapColor(Picture(kTwoFrames), 0x00FF00FF);
  auto flagged = TSprite::CreateFromBitmapColor(Picture(kTwoFrames), 0x02FF00FF);
  EXPECT_EQ(plain->TransparentColorRef(), flagged->TransparentColorRef());
  ExpectSamePixels(*plain->Mask(), *flagged->Mask(), "mask");
  ExpectSamePixels(*plain->Bitmap(), *flagged->Bitmap(), "image");
}

TEST(gfx_SpriteBuild, MinusOneAsBitmapColourMeansWhite) {
  // The corner pixel is magenta, so a sprite that took -1 to mean the corner would skip magenta.
  // White is skipped instead and magenta is drawn like any other colour. CreateFromResourceColor
  // differs: there -1 does select the corner pixel.
  auto sprite = TSprite::CreateFromBitmapColor(Picture({".w", "kw"}), 0xFFFFFFFF);
  EXPECT_EQ(sprite->TransparentColorRef(), kPaletteWhite);
  Surface canvas = Canvas(2, 2);
  sprite->Draw(0, 0, 0, 2, canvas);
  EXPECT_EQ(canvas.GetPixel(0, 0), kMagenta);
  EXPECT_EQ(canvas.GetPixel(1, 0), kCanvasBlue);
  EXPECT_EQ(canvas.GetPixel(0, 1), 0u);
}

TEST(gfx_SpriteBuild, NullBitmapIsRefused) {
  try {
    TSprite::CreateFromBitmap(nullptr);
    FAIL() << "no error";
  } catch (const ESpriteNoBitmap& e) {
    EXPECT_STREQ(e.what(), "You are trying to create a sprite without a bitmap.");
  }
  EXPECT_THROW(TSprite::CreateFromBitmapColor(nullptr, kMagenta), ESpriteNoBitmap);
}

TEST(gfx_SpriteCopy, CopyDrawsTheSameAndOutlivesItsSource) {
  auto source = TSprite::CreateFromBitmap(Picture(kTwoFrames));
  // The destination starts with another size and another transparent colour, so whatever CopyTo
  // failed to replace would show in the drawing.
  auto dest = TSprite::CreateFromBitmapColor(Picture({"rg", "gr"}), 0x00000000);
  source->CopyTo(*dest);
  EXPECT_EQ(dest->TransparentColorRef(), source->TransparentColorRef());
  EXPECT_NE(dest->Bitmap(), source->Bitmap());
  Surface by_source = Canvas(8, 6), by_copy = Canvas(8, 6);
  source->Draw(1, 1, 1, 4, by_source);
  // The source is destroyed before the copy draws, so the copy must own its mask and image.
  source.reset();
  dest->Draw(1, 1, 1, 4, by_copy);
  ExpectSamePixels(by_copy, by_source, "copy");
}

TEST(gfx_SpriteCopy, CopyOntoItselfChangesNothing) {
  auto sprite = TSprite::CreateFromBitmap(Picture(kTwoFrames));
  const Surface* image = sprite->Bitmap();
  sprite->CopyTo(*sprite);
  // The same pointer shows that copying onto itself keeps the image instead of replacing it.
  EXPECT_EQ(sprite->Bitmap(), image);
  Surface canvas = Canvas(6, 5);
  const Surface expected = DrawnByTransfers(*sprite, canvas, 0, 0, 0, 4);
  sprite->Draw(0, 0, 0, 4, canvas);
  ExpectSamePixels(canvas, expected, "self copy");
}

// Sprites made from named resources of a store.
class gfx_SpriteResource : public ::testing::Test {
 protected:
  void SetUp() override {
    // 2 x 2, 8 bits: top row magenta then red, bottom row green then red. The corner pixel
    // that gives the transparent colour lies in the top row, stored last.
    testing::DibFields f;
    f.width = 2;
    f.height = 2;
    f.table = {kMagenta, ColourOf('r'), ColourOf('g')};
    f.clr_used = 3;
    f.bits = testing::Bits8({{0, 1}, {2, 1}});
    dib_ = testing::BuildDib(f);
    store_.Add("PIC", dib_);
  }

  std::vector<std::uint8_t> dib_;
  ResourceStore store_;
};

TEST_F(gfx_SpriteResource, TransparentColourIsTheTopLeftPixel) {
  auto by_default = TSprite::CreateFromResource(store_, "PIC");
  // Both the default and -1 select the top left pixel, magenta, although its row is stored last in
  // the DIB. A colour given outright is used as it is, apart from the 0x02 put into its top byte.
  auto by_minus_one = TSprite::CreateFromResourceColor(store_, "PIC", -1);
  EXPECT_EQ(by_default->TransparentColorRef(), 0x02FF00FFu);
  EXPECT_EQ(by_minus_one->TransparentColorRef(), 0x02FF00FFu);
  auto given = TSprite::CreateFromResourceColor(store_, "PIC", 0x000000FF);
  EXPECT_EQ(given->TransparentColorRef(), 0x020000FFu);
}

TEST_F(gfx_SpriteResource, MissingNameRaisesNotFound) {
  try {
    TSprite::CreateFromResource(store_, "BEE7");
    FAIL() << "no error";
  } catch (const EResNotFound& e) {
    EXPECT_STREQ(e.what(), "Cannot find the bitmap BEE7");
  }
  // The store does hold PIC, so this failure shows that names are matched with regard to case.
  EXPECT_THROW(TSprite::CreateFromResourceColor(store_, "pic", 0), EResNotFound);
}

}  // namespace
}  // namespace zumbra::gfx
