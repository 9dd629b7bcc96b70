// The decoder turns every supported DIB into its picture, row 0 at the top, in the colours
// of its colour table, and refuses every malformed one with EInvalidGraphic.

#include "gfx/dib.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dib_builder.h"
#include "gfx/bitmap_resource.h"
#include "support/errors.h"

namespace zumbra::gfx {
namespace {

using testing::BuildDib;
using testing::DibFields;
using Bytes = std::vector<std::uint8_t>;

// Small DIBs are built as bytes and decoded along two routes. Load puts the bytes into a
// ResourceStore and fetches them back as a Surface, so its tests see final colours;
// DecodeDibIndices takes the bytes directly and shows the colour index of each pixel. The error
// cases go through DecodeDib and Load alike. Apart from one case of 39 bare bytes they start from
// ValidRgb or ValidRle, and the last test shows that those bases decode, so a refusal comes from
// the one thing a case breaks.
std::unique_ptr<Surface> Load(const Bytes& dib) {
  ResourceStore store;
  store.Add("PIC", dib);
  return LoadBitmapResource(store, "PIC");
}

TEST(gfx_DibDecode, OneBitRowsArePaddedAndMostSignificantBitFirst) {
  DibFields f;
  f.width = 10;
  f.height = 2;
  // At one bit per pixel a row of 10 needs two bytes and is padded to four. In the bottom row 0x00
  // 0x40 sets only the tenth bit, so x 9 alone takes table entry 1; in the top row 0xAA 0x80 sets
  // the bit of every even x.
  f.bit_count = 1;
  f.table = {0x00112233, 0x00445566};
  // Stored bottom row first: 0000000001, then the top row 1010101010.
  f.bits = {0x00, 0x40, 0, 0, 0xAA, 0x80, 0, 0};
  auto bitmap = Load(BuildDib(f));
  ASSERT_EQ(bitmap->Width(), 10);
  ASSERT_EQ(bitmap->Height(), 2);
  for (int x = 0; x < 10; ++x) {
    EXPECT_EQ(bitmap->GetPixel(x, 0), x % 2 == 0 ? 0x00445566u : 0x00112233u) << x;
    EXPECT_EQ(bitmap->GetPixel(x, 1), x == 9 ? 0x00445566u : 0x00112233u) << x;
  }
  // The two table entries colour the pixels but are not kept as a palette, unlike the 16 entries
  // of the next test.
  EXPECT_TRUE(bitmap->Palette().empty());
}

TEST(gfx_DibDecode, FourBitsHighNibbleFirstAndSixteenColoursKeepTheirOwnTable) {
  DibFields f;
  f.width = 3;
  f.bit_count = 4;
  f.table = testing::NumberedTable(16);
  // The nibbles read 1, 15, 2 and an unused 0; two more bytes pad the row to four.
  f.bits = {0x1F, 0x20, 0, 0};
  auto bitmap = Load(BuildDib(f));
  EXPECT_EQ(bitmap->GetPixel(0, 0), f.table[1]);
  EXPECT_EQ(bitmap->GetPixel(1, 0), f.table[15]);
  EXPECT_EQ(bitmap->GetPixel(2, 0), f.table[2]);
  EXPECT_EQ(bitmap->Palette(), f.table);
}

TEST(gfx_DibDecode, EightBitsBottomUpWith256ColourPalette) {
  DibFields f;
  f.width = 3;
  f.height = 2;
  // The 256 entries all differ, so a wrong index shows as a wrong colour. Entry 5, for example, is
  // 0x0040FA05: red 5, green 250, blue 0x40, which would also reveal swapped channels.
  f.table = testing::NumberedTable(256);
  f.bits = testing::Bits8({{5, 6, 7}, {250, 251, 252}});
  auto bitmap = Load(BuildDib(f));
  EXPECT_EQ(bitmap->GetPixel(0, 0), f.table[5]);
  EXPECT_EQ(bitmap->GetPixel(2, 0), f.table[7]);
  EXPECT_EQ(bitmap->GetPixel(0, 1), f.table[250]);
  EXPECT_EQ(bitmap->GetPixel(2, 1), f.table[252]);
  EXPECT_EQ(bitmap->Palette(), f.table);
}

TEST(gfx_DibDecode, TwentyFourBitsWithoutTableStartRightAfterTheHeader) {
  DibFields f;
  f.width = 2;
  f.bit_count = 24;
  // Pixels are stored blue, green, red, so 01 02 03 becomes the ColorRef 0x00010203, whose highest
  // colour byte is blue. Two pixels take six bytes, padded to eight.
  f.bits = {0x01, 0x02, 0x03, 0xB0, 0x60, 0x70, 0, 0};
  auto bitmap = Load(BuildDib(f));
  EXPECT_EQ(bitmap->GetPixel(0, 0), 0x00010203u);
  EXPECT_EQ(bitmap->GetPixel(1, 0), 0x00B06070u);
  EXPECT_TRUE(bitmap->Palette().empty());
}

TEST(gfx_DibDecode, ColoursUsedWinsOverTheBitCount) {
  DibFields f;
  f.width = 1;
  f.bit_count = 24;
  f.clr_used = 16;
  f.table = testing::NumberedTable(16);
  f.bits = {0x0A, 0x0B, 0x0C, 0};  // at 40 + 4 x 16 = 104
  const Bytes dib = BuildDib(f);
  // 40 header bytes, 64 of table and one padded row of 4 make 108. This confirms the offset of
  // 104, so a decoder that ignored the table would read table bytes as the pixel.
  ASSERT_EQ(dib.size(), 108u);
  auto bitmap = Load(dib);
  EXPECT_EQ(bitmap->GetPixel(0, 0), 0x000A0B0Cu);
  EXPECT_EQ(bitmap->Palette(), f.table);

  DibFields g;
  g.width = 2;
  g.clr_used = 0x10004;  // only the low 16 bits count
  g.table = testing::NumberedTable(4);
  g.bits = testing::Bits8({{3, 9}});  // at 40 + 4 x 4 = 56; index 9 is past the table
  auto small = Load(BuildDib(g));
  EXPECT_EQ(small->GetPixel(0, 0), g.table[3]);
  // An index past the end of the table gives black and is no error.
  EXPECT_EQ(small->GetPixel(1, 0), 0u);
  EXPECT_EQ(small->Palette(), g.table);
}

TEST(gfx_DibDecode, ColorTableSizeRule) {
  struct Case {
    std::uint16_t bit_count;
    std::uint32_t clr_used;
    std::int16_t expected;
  };
  // A colour count other than 0 wins; otherwise the size is 2, 16 or 256 for 1, 4 or 8 bits and 0
  // for 16 or 24. The count is cut to its low 16 bits and read as signed: 0x20003 gives 3 and
  // 0xFFFF gives -1, which the decoder later refuses as a colour count.
  const Case cases[] = {{1, 0, 2},     {4, 0, 16},   {8, 0, 256},     {24, 0, 0},     {16, 0, 0},
                        {8, 100, 100}, {24, 16, 16}, {1, 0x20003, 3}, {8, 0xFFFF, -1}};
  for (const Case& c : cases) {
    DibFields f;
    f.bit_count = c.bit_count;
    f.clr_used = c.clr_used;
    EXPECT_EQ(ColorTableSize(BuildDib(f)), c.expected) << c.bit_count << " " << c.clr_used;
  }
}

TEST(gfx_DibDecode, Rle8RunsAbsoluteModeDeltaAndRowsPaddedToFourPixels) {
  DibFields f;
  f.width = 7;
  f.height = 3;
  f.compression = kBiRle8;
  f.clr_used = 7;
  f.table = testing::NumberedTable(7);
  // A first byte of 0 is an escape: 0 after it ends the row, 1 ends the bitmap, 2 moves by the two
  // bytes that follow, and 3 or more announces that many literal indices, padded to an even
  // length. Runs may reach the width rounded up to a multiple of four, here 8, so the eighth pixel
  // is accepted and dropped. Skipped pixels keep index 0.
  f.bits = {
      8, 1, 0, 0,        // bottom row: 8 pixels of 1 (the 8th is past the width), EOL
      0, 3, 2, 3, 4, 0,  // absolute run of 3 with its pad byte
      2, 5, 0, 0,        // then 2 of 5, EOL
      0, 2, 2, 0, 2, 6,  // top row: skip 2, then 2 of 6
      0, 1,              // end of bitmap
  };
  const Bytes dib = BuildDib(f);
  const DibIndices picture = DecodeDibIndices(dib);
  const std::vector<std::uint8_t> expected = {
      0, 0, 6, 6, 0, 0, 0,  //
      2, 3, 4, 5, 5, 0, 0,  //
      1, 1, 1, 1, 1, 1, 1,  //
  };
  EXPECT_EQ(picture.width, 7);
  EXPECT_EQ(picture.height, 3);
  EXPECT_EQ(picture.indices, expected);
  EXPECT_EQ(picture.color_table, f.table);
  auto bitmap = Load(dib);
  EXPECT_EQ(bitmap->GetPixel(3, 0), f.table[6]);
  EXPECT_EQ(bitmap->GetPixel(6, 2), f.table[1]);
}

TEST(gfx_DibDecode, Rle8DeltaCrossesRowsAndSizeImageBoundsTheStream) {
  DibFields f;
  f.width = 4;
  f.height = 2;
  f.compression = kBiRle8;
  f.table = testing::NumberedTable(256);
  // One pixel of 9 leaves the position at x 1 in the bottom row. The delta of 2 and 1 moves to x 3
  // one row up, where the 8 lands. These commands and the end mark fill exactly the 10 bytes that
  // size_image allows.
  f.bits = {1, 9, 0, 2, 2, 1, 1, 8, 0, 1, 0xEE, 0xEE};  // trailing bytes lie past biSizeImage
  f.size_image = 10;
  const DibIndices picture = DecodeDibIndices(BuildDib(f));
  const std::vector<std::uint8_t> expected = {0, 0, 0, 8, 9, 0, 0, 0};
  EXPECT_EQ(picture.indices, expected);
  EXPECT_EQ(picture.color_table.size(), 256u);
}

TEST(gfx_DibDecode, IndicesOfUncompressedPictures) {
  DibFields f;
  f.width = 5;
  f.bit_count = 4;
  f.table = testing::NumberedTable(16);
  f.bits = {0x12, 0x34, 0x50, 0};
  const DibIndices picture = DecodeDibIndices(BuildDib(f));
  EXPECT_EQ(picture.indices, (std::vector<std::uint8_t>{1, 2, 3, 4, 5}));
  f.bit_count = 24;
  // Sixteen bytes hold a full row of 5 x 3 bytes plus padding, so the refusal is not for missing
  // data: 24-bit pixels have no indices to return.
  f.bits.assign(16, 0);
  EXPECT_THROW(DecodeDibIndices(BuildDib(f)), EInvalidGraphic);
}

TEST(gfx_DibLoader, SameNameTwiceGivesIndependentBitmaps) {
  DibFields f;
  f.width = 2;
  f.table = testing::NumberedTable(256);
  f.bits = testing::Bits8({{1, 2}});
  ResourceStore store;
  const Bytes dib = BuildDib(f);
  store.Add("PIC", dib);
  auto first = LoadBitmapResource(store, "PIC");
  auto second = LoadBitmapResource(store, "PIC");
  // The write comes after both loads, so pixels shared between the two bitmaps would show up in
  // the second.
  first->SetPixelAt(0, 0, 0xFFFFFFFF);
  EXPECT_EQ(second->GetPixel(0, 0), f.table[1]);
}

TEST(gfx_DibLoader, MissingNameRaisesNotFoundWithTheNameAsGiven) {
  ResourceStore store;
  try {
    LoadBitmapResource(store, "BEE7");
    FAIL() << "no error";
  } catch (const EResNotFound& e) {
    EXPECT_STREQ(e.what(), "Cannot find the bitmap BEE7");
  }
}

// A valid 2 x 2 picture that each case below breaks in one way.
DibFields ValidRgb() {
  DibFields f;
  f.width = 2;
  f.height = 2;
  // Without a count an 8-bit picture would need 256 table entries, and the two given here would be
  // too few.
  f.clr_used = 2;
  f.table = {0, 0x00FFFFFF};
  // Each row of two is padded to four bytes, eight in all. The case that drops one byte removes
  // only padding, so the decoder must insist on the padding of the last stored row too.
  f.bits = testing::Bits8({{0, 1}, {1, 0}});
  return f;
}

// The stream may be broken, since the error cases pass broken ones; header and table are right, so
// a refusal comes from the stream. The width of 2 rounds up to a row limit of 4, which makes a run
// of 5 the shortest that is too long.
DibFields ValidRle(std::vector<std::uint8_t> stream) {
  DibFields f;
  f.width = 2;
  f.height = 2;
  f.compression = kBiRle8;
  f.clr_used = 2;
  f.table = {0, 0x00FFFFFF};
  f.bits = std::move(stream);
  return f;
}

TEST(gfx_DibErrors, MalformedPicturesRaiseInvalidGraphic) {
  struct Case {
    std::string name;
    std::function<Bytes()> make;
    std::string message_part;
  };
  // Returns a function that builds its picture from a fresh ValidRgb when called, so no change
  // leaks from one case into the next.
  auto with = [](std::function<void(DibFields&)> change) {
    return [change] {
      DibFields f = ValidRgb();
      change(f);
      return BuildDib(f);
    };
  };
  auto rle = [](std::vector<std::uint8_t> stream) {
    return [stream] { return BuildDib(ValidRle(stream)); };
  };
  const Case cases[] = {
      {"shorter than a header", [] { return Bytes(39, 0); }, "header is truncated"},
      {"core header", with([](DibFields& f) { f.header_size = 12; }), "header size 12"},
      {"v5 header", with([](DibFields& f) { f.header_size = 124; }), "header size 124"},
      {"zero width", with([](DibFields& f) { f.width = 0; }), "positive"},
      {"negative width", with([](DibFields& f) { f.width = -2; }), "positive"},
      {"zero height", with([](DibFields& f) { f.height = 0; }), "positive"},
      {"top-down", with([](DibFields& f) { f.height = -2; }), "positive"},
      {"too wide", with([](DibFields& f) { f.width = 40000; }), "too large"},
      {"too many pixels", with([](DibFields& f) { f.width = f.height = 5000; }), "too large"},
      {"two planes", with([](DibFields& f) { f.planes = 2; }), "plane"},
      {"2 bits", with([](DibFields& f) { f.bit_count = 2; }), "bit count 2"},
      {"16 bits", with([](DibFields& f) { f.bit_count = 16; }), "bit count 16"},
      {"32 bits", with([](DibFields& f) { f.bit_count = 32; }), "bit count 32"},
      {"RLE4", with([](DibFields& f) { f.compression = 2; }), "compression 2"},
      {"bit fields", with([](DibFields& f) { f.compression = 3; }), "compression 3"},
      {"RLE8 at 4 bits", with([](DibFields& f) {
         f.compression = 1;
         f.bit_count = 4;
       }),
       "RLE8"},
      {"table past the end", with([](DibFields& f) { f.clr_used = 300; }), "colour table"},
      {"negative count", with([](DibFields& f) { f.clr_used = 0xFFFF; }), "colour count"},
      {"bits one byte short", with([](DibFields& f) { f.bits.pop_back(); }), "pixel data"},
      {"no bits", with([](DibFields& f) { f.bits.clear(); }), "pixel data"},
      {"run past the row", rle({5, 1, 0, 1}), "end of a row"},
      {"run past the last row", rle({0, 0, 0, 0, 1, 1, 0, 1}), "last row"},
      {"end of line past the last row", rle({0, 0, 0, 0, 0, 0, 0, 1}), "last row"},
      {"absolute run past the row", rle({0, 5, 1, 1, 1, 1, 1, 0, 0, 1}), "end of a row"},
      {"absolute run cut short", rle({0, 3, 1, 1}), "ends before"},
      {"absolute pad byte missing", rle({0, 3, 1, 1, 1}), "ends before"},
      {"delta past the row", rle({0, 2, 9, 0, 0, 1}), "delta"},
      {"delta past the rows", rle({0, 2, 0, 3, 0, 1}), "delta"},
      {"delta cut short", rle({0, 2, 1}), "ends before"},
      {"no end of bitmap", rle({2, 1, 0, 0, 2, 1}), "ends before"},
      {"half a pair", rle({2, 1, 0}), "ends before"},
      {"no stream", rle({}), "ends before"},
      {"size image past the end",
       [] {
         DibFields f = ValidRle({0, 1});
         // The stream has 2 bytes, so a stated size of 3 reaches past the end of the data.
         f.size_image = 3;
         return BuildDib(f);
       },
       "pixel data"},
      {"size image cuts the end mark",
       [] {
         DibFields f = ValidRle({2, 1, 0, 1});
         // Three bytes keep the run 2, 1 and the first half of the end mark, so the stream stops
         // inside a pair.
         f.size_image = 3;
         return BuildDib(f);
       },
       "ends before"},
  };
  for (const Case& c : cases) {
    const Bytes dib = c.make();
    try {
      DecodeDib(dib);
      // ADD_FAILURE lets the loop go on, so one bad case does not hide the others.
      ADD_FAILURE() << c.name << ": no error";
    } catch (const EInvalidGraphic& e) {
      const std::string message = e.what();
      EXPECT_EQ(message.rfind("Invalid DIB: ", 0), 0u) << c.name << ": " << message;
      EXPECT_NE(message.find(c.message_part), std::string::npos) << c.name << ": " << message;
    }
    EXPECT_THROW(Load(dib), EInvalidGraphic) << c.name;
  }
}

TEST(gfx_DibErrors, TheValidBasesDecode) {
  EXPECT_NO_THROW(DecodeDib(BuildDib(ValidRgb())));
  // The stream writes two pixels of 1 in the bottom row, ends the row, writes two of 0 in the top
  // row and ends the bitmap.
  EXPECT_NO_THROW(DecodeDib(BuildDib(ValidRle({2, 1, 0, 0, 2, 0, 0, 1}))));
}

}  // namespace
}  // namespace zumbra::gfx
