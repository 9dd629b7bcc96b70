// What the program stores must be exactly what the committed pixel maps show: each picture
// decodes back to its map, index for index and colour for colour.

#include <gtest/gtest.h>

#include "art_test_support.h"
#include "bmp_writer.h"
#include "color_tables.h"
#include "gfx/bitmap_resource.h"
#include "gfx/dib.h"

namespace zumbra::art_test {
namespace {

// Loads each map from the art directory and holds it against the embedded resource of the same
// name. The first test rebuilds the resource from the map and compares bytes, then decodes the
// stored one and compares indices. The second goes through the game's bitmap loader and compares
// colours pixel by pixel, for the strips only.
constexpr const char* kMaps[] = {"CAN",  "SPRAY",   "STINGER", "CANFADE", "POOF",
                                 "BEE1", "BEE2",    "BEE3",    "BEE4",    "BEE5",
                                 "BEE6", "CANICON", "MAINICON"};

TEST(art_RoundTrip, EveryPictureDecodesToItsMap) {
  for (const char* name : kMaps) {
    SCOPED_TRACE(name);
    const artc::ArtMap map = LoadMapOf(name);
    std::span<const std::uint8_t> stored = gfx::EmbeddedResources().Find(name);
    ASSERT_FALSE(stored.empty());
    // This fails when a map or the encoder has changed but the embedded resource has not been
    // built again.
    EXPECT_TRUE(std::ranges::equal(stored, artc::BuildResource(map)));
    // Icons are stored as whole BMP files, while the decoder expects the info header first.
    if (map.format == artc::ArtFormat::kIcon16) stored = stored.subspan(artc::kFileHeaderSize);
    const gfx::DibIndices decoded = gfx::DecodeDibIndices(stored);
    ASSERT_EQ(decoded.width, map.width);
    ASSERT_EQ(decoded.height, map.height);
    EXPECT_EQ(decoded.indices, map.pixels);
  }
}

TEST(art_RoundTrip, TheLoaderShowsTheMapsColours) {
  const auto& table = artc::SpriteColorTable();
  for (const char* name : kMaps) {
    const artc::ArtMap map = LoadMapOf(name);
    // The icons index a 16-colour table of their own, so SpriteColorTable does not apply to them.
    if (map.format != artc::ArtFormat::kSpriteStrip) continue;
    SCOPED_TRACE(name);
    const auto bitmap = gfx::LoadBitmapResource(name);
    ASSERT_EQ(bitmap->Width(), map.width);
    ASSERT_EQ(bitmap->Height(), map.height);
    for (int y = 0; y < map.height; ++y) {
      for (int x = 0; x < map.width; ++x) {
        const artc::Rgb c = table[map.At(x, y)];
        ASSERT_EQ(bitmap->GetPixel(x, y),
                  static_cast<gfx::ColorRef>(c.red | c.green << 8 | c.blue << 16))
            << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace zumbra::art_test
