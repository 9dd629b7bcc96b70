// The can icon must be the exact 254-byte BMP file of the window's can row, and the program
// icon one 32 x 32 picture of 16 colours, stored alike under MAINICON and ICON.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "art_test_support.h"
#include "gfx/bitmap_resource.h"
#include "gfx/dib.h"

namespace zumbra::art_test {
namespace {

// Checks the stored icon files first as raw bytes, then as decoded palette indices. The byte test
// reads the header fields and the 16 colour entries at fixed offsets against kIcons and this
// table, whose values are written 0xRRGGBB. The picture tests go through DecodedIcon and count or
// locate colours by their index in the same table, for example 9 for red and 12 for blue.
constexpr std::array<std::uint32_t, 16> kStandardColours = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

struct BmpFacts {
  const char* name;
  std::uint32_t width, height, file_size, image_size, x_pels, y_pels;
};

// The sizes follow from 4 bits a pixel with rows padded to 4 bytes. A row of 9 pixels needs 36
// bits and so takes 8 bytes, and 17 rows make 136; with 118 bytes of headers and colours that is
// 254. A row of 32 pixels takes 16 bytes, giving 512 and 630.
constexpr BmpFacts kIcons[] = {
    {"CANICON", 9, 17, 254, 136, 3790, 3800},
    {"MAINICON", 32, 32, 630, 512, 0, 0},
    {"ICON", 32, 32, 630, 512, 0, 0},
};

TEST(art_Icons, FileAndHeaderFields) {
  for (const BmpFacts& f : kIcons) {
    SCOPED_TRACE(f.name);
    const auto bmp = gfx::EmbeddedResources().Find(f.name);
    ASSERT_EQ(bmp.size(), f.file_size);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(Le32(bmp, 2), f.file_size);
    EXPECT_EQ(Le32(bmp, 6), 0u);
    // The pixels follow the 14-byte file header, the 40-byte info header and 16 colours of 4
    // bytes: 14 + 40 + 64 = 118.
    EXPECT_EQ(Le32(bmp, 10), 118u);
    EXPECT_EQ(Le32(bmp, 14), 40u);
    EXPECT_EQ(Le32(bmp, 18), f.width);
    EXPECT_EQ(Le32(bmp, 22), f.height);
    EXPECT_EQ(Le16(bmp, 26), 1);
    EXPECT_EQ(Le16(bmp, 28), 4);
    EXPECT_EQ(Le32(bmp, 30), 0u);
    EXPECT_EQ(Le32(bmp, 34), f.image_size);
    EXPECT_EQ(Le32(bmp, 38), f.x_pels);
    EXPECT_EQ(Le32(bmp, 42), f.y_pels);
    EXPECT_EQ(Le32(bmp, 46), 0u);
    for (std::size_t i = 0; i < 16; ++i) {
      const std::size_t at = 54 + 4 * i;
      // Entries are stored blue, green, red, so the third byte goes to the top to match the table.
      EXPECT_EQ(bmp[at + 2] << 16 | bmp[at + 1] << 8 | bmp[at], kStandardColours[i]) << i;
      EXPECT_EQ(bmp[at + 3], 0);
    }
  }
}

gfx::DibIndices DecodedIcon(const char* name) {
  // The decoder takes a DIB that begins at its info header, so the 14 bytes of file header are cut
  // off first.
  return gfx::DecodeDibIndices(gfx::EmbeddedResources().Find(name).subspan(14));
}

int Count(const gfx::DibIndices& icon, std::uint8_t colour) {
  return static_cast<int>(std::ranges::count(icon.indices, colour));
}

TEST(art_Icons, CanIconShowsTheSmallCan) {
  const gfx::DibIndices can = DecodedIcon("CANICON");
  constexpr std::uint8_t kBlack = 0, kSilver = 7, kGrey = 8, kRed = 9, kWhite = 15;
  // One white nozzle pixel alone in the top row, over the silver cap.
  EXPECT_EQ(std::count(can.indices.begin(), can.indices.begin() + 9, kWhite), 1);
  for (std::uint8_t colour : {kBlack, kSilver, kGrey, kRed, kWhite}) {
    EXPECT_GT(Count(can, colour), 0) << int{colour};
  }
  EXPECT_GT(Count(can, kRed), Count(can, kBlack));
}

TEST(art_Icons, ProgramIconIsABeeOnBlueInBothNames) {
  const auto main_icon = gfx::EmbeddedResources().Find("MAINICON");
  // Since both names hold the same bytes, the pixel checks below need to decode only one of them.
  EXPECT_TRUE(std::ranges::equal(main_icon, gfx::EmbeddedResources().Find("ICON")));
  const gfx::DibIndices icon = DecodedIcon("MAINICON");
  constexpr std::uint8_t kBlack = 0, kYellow = 11, kBlue = 12, kFuchsia = 13, kWhite = 15;
  // Indices run row by row from the top, 32 to a row, so these are the four corners: 0, 31, 992
  // and 1023.
  for (int corner : {0, 31, 32 * 31, 32 * 32 - 1}) EXPECT_EQ(icon.indices[corner], kBlue);
  EXPECT_EQ(Count(icon, kFuchsia), 0) << "no pixel may look like a transparent key";
  for (std::uint8_t colour : {kBlack, kYellow, kWhite}) EXPECT_GT(Count(icon, colour), 20);
}

}  // namespace
}  // namespace zumbra::art_test
