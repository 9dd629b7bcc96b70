// The desktop icons are the program icon's maps enlarged by whole factors: every map pixel a
// solid square of its own standard colour, so no size is ever blurred, on a transparent
// ground where the icon's background was blue.

#include <gtest/gtest.h>

#include "art_test_support.h"
#include "artc/color_tables.h"
#include "artc/icon_png.h"

namespace zumbra::art_test {
namespace {

TEST(art_DesktopIcons, EveryMapPixelBecomesOneSolidSquare) {
  struct Case {
    const char* map;
    int size;
    int factor;
  };
  const Case cases[] = {{"DESKTOPICON16", 16, 1},
                        {"DESKTOPICON24", 24, 1},
                        {"MAINICON", 32, 1},
                        {"DESKTOPICON24", 24, 2},
                        {"MAINICON", 32, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.map) + " x" + std::to_string(c.factor));
    const artc::ArtMap map = LoadMapOf(c.map);
    ASSERT_EQ(map.format, artc::ArtFormat::kIcon16);
    ASSERT_EQ(map.width, c.size);
    ASSERT_EQ(map.FrameHeight(), c.size);
    const std::string rgba = artc::EnlargedRgba(map, c.factor);
    const int side = c.size * c.factor;
    ASSERT_EQ(rgba.size(), static_cast<std::size_t>(side) * side * 4);
    const std::uint8_t ground = map.At(0, 0);
    int wrong = 0, clear = 0;
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        const std::uint8_t entry = map.At(x / c.factor, y / c.factor);
        const std::size_t at = (static_cast<std::size_t>(y) * side + x) * 4;
        const auto alpha = static_cast<std::uint8_t>(rgba[at + 3]);
        // All of the background goes, and nothing of the bee.
        if (alpha == 0) {
          wrong += entry == ground ? 0 : 1;
          ++clear;
          continue;
        }
        wrong += entry == ground ? 1 : 0;
        const artc::Rgb got{static_cast<std::uint8_t>(rgba[at]),
                            static_cast<std::uint8_t>(rgba[at + 1]),
                            static_cast<std::uint8_t>(rgba[at + 2])};
        wrong += got == artc::StandardColors()[entry] && alpha == 255 ? 0 : 1;
      }
    }
    // The corners are clear: the bee stands alone.
    for (const std::size_t corner :
         {std::size_t{0}, std::size_t(side - 1), std::size_t(side) * (side - 1),
          std::size_t(side) * side - 1}) {
      EXPECT_EQ(rgba[corner * 4 + 3], 0) << corner;
    }
    EXPECT_GT(clear, side * side / 4);
    EXPECT_EQ(wrong, 0);
  }
}

// The redrawn sizes show the same bee on the same blue as the program icon.
TEST(art_DesktopIcons, RedrawnMapsKeepTheProgramIconsBackground) {
  const std::uint8_t blue = LoadMapOf("MAINICON").At(0, 0);
  for (const char* name : {"DESKTOPICON16", "DESKTOPICON24"}) {
    SCOPED_TRACE(name);
    const artc::ArtMap map = LoadMapOf(name);
    const int last = map.width - 1;
    EXPECT_EQ(map.At(0, 0), blue);
    EXPECT_EQ(map.At(last, 0), blue);
    EXPECT_EQ(map.At(0, last), blue);
    EXPECT_EQ(map.At(last, last), blue);
  }
}

}  // namespace
}  // namespace zumbra::art_test
