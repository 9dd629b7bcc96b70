#pragma once
// A picture as its text pixel map describes it: names, size, frames and one colour-table
// entry per pixel. The map format is described in src/gfx/art/README.md.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zumbra::artc {

enum class ArtFormat {
  kSpriteStrip,  // an 8-bit BI_RLE8 DIB over the shared 256-entry colour table
  kIcon16,       // a 4-bit uncompressed BMP file over the 16 standard colours
};

struct ArtMap {
  std::vector<std::string> names;  // every resource name the picture is registered under
  ArtFormat format = ArtFormat::kSpriteStrip;
  int width = 0;
  int height = 0;
  int frame_count = 1;
  int x_pels_per_meter = 0;
  int y_pels_per_meter = 0;
  std::vector<std::uint8_t> pixels;  // colour entries, row 0 at the top of the whole strip

  int FrameHeight() const { return height / frame_count; }
  std::uint8_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Parses a map; `source` names it in error messages. Raises std::runtime_error with the
// source, line and reason when the text is not a complete, consistent map.
ArtMap ParseArtMap(std::string_view text, const std::string& source);
ArtMap LoadArtMap(const std::string& path);

}  // namespace zumbra::artc
