/*
 * Enlarges a map's first frame into RGBA bytes in memory and then streams them row by row through
 * libpng. The frame's top-left pixel decides which entry becomes transparent. Failures to open or
 * write the file surface as one exception, after libpng's structures are released.
 */
#include "icon_png.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

#include "color_tables.h"

namespace zumbra::artc {

namespace {

Rgb ColorOf(const ArtMap& map, std::uint8_t entry) {
  // The mask keeps the index inside the 16-entry table whatever the pixel holds.
  if (map.format == ArtFormat::kIcon16) return StandardColors()[entry & 0x0F];
  return SpriteColorTable()[entry];
}

}  // namespace

std::string EnlargedRgba(const ArtMap& map, int factor) {
  std::string rgba;
  rgba.reserve(static_cast<std::size_t>(map.width) * map.FrameHeight() * factor * factor * 4);
  // Frame 0 is the bottom band of the strip.
  const int top = map.height - map.FrameHeight();
  // The bee's own colours never include its ground, so every pixel of it goes.
  const std::uint8_t ground = map.At(0, top);
  for (int y = 0; y < map.FrameHeight() * factor; ++y) {
    for (int x = 0; x < map.width * factor; ++x) {
      // Integer division repeats each map pixel: with factor 3, output columns 6, 7 and 8 all read
      // map column 2.
      const int mx = x / factor, my = y / factor;
      const std::uint8_t entry = map.At(mx, top + my);
      const bool clear = entry == ground;
      const Rgb color = clear ? Rgb{0, 0, 0} : ColorOf(map, entry);
      rgba += static_cast<char>(color.red);
      rgba += static_cast<char>(color.green);
      rgba += static_cast<char>(color.blue);
      rgba += static_cast<char>(clear ? 0 : 255);
    }
  }
  return rgba;
}

void WriteEnlargedPng(const ArtMap& map, int factor, const std::string& path) {
  const auto fail = [&] { throw std::runtime_error("cannot write " + path); };
  const std::string rgba = EnlargedRgba(map, factor);
  const int width = map.width * factor;
  const int height = map.FrameHeight() * factor;
  // The owner closes the file on every way out, exceptions included.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"),
                                                       &std::fclose);
  if (!file) fail();
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // This covers both creation failures, since info stays null when png is null; the destroy call
  // accepts a null png.
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    fail();
  }
  // libpng reports errors by jumping back here. The pixel string and the file owner are built
  // before this point, so the jump skips no destructor and the throw still cleans them up.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    fail();
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    auto* row =
        reinterpret_cast<png_const_bytep>(rgba.data() + static_cast<std::size_t>(y) * width * 4);
    png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered bytes may fail to reach the disk only now, and the result of the automatic fclose is
  // discarded.
  if (std::fflush(file.get()) != 0) fail();
}

}  // namespace zumbra::artc
