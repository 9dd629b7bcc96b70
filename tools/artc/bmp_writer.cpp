/*
 * Lays out a parsed map as BMP-style bytes, appending field after field to a vector in
 * little-endian order. Both formats share the header and colour-table writers and differ in how
 * pixels are packed and whether a file header comes first. The pixel bits are produced before any
 * header, because the headers record their size.
 */
#include "bmp_writer.h"

#include <span>

#include "color_tables.h"
#include "rle8.h"

namespace zumbra::artc {

namespace {

// Low byte first, so 0x1234 becomes 34 12; bits above the lower 16 are dropped.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  Put16(out, value & 0xFFFFu);
  Put16(out, value >> 16);
}

struct InfoHeader {
  int width = 0;
  int height = 0;
  int bit_count = 0;
  std::uint32_t compression = 0;
  std::size_t image_size = 0;
  int x_pels_per_meter = 0;
  int y_pels_per_meter = 0;
  std::uint32_t colors_used = 0;
};

// The order of these calls is the layout itself: together they must append exactly kInfoHeaderSize
// bytes.
void PutInfoHeader(std::vector<std::uint8_t>& out, const InfoHeader& h) {
  Put32(out, kInfoHeaderSize);
  Put32(out, static_cast<std::uint32_t>(h.width));
  Put32(out, static_cast<std::uint32_t>(h.height));
  // The plane count, which the BMP format fixes at 1.
  Put16(out, 1);
  Put16(out, static_cast<std::uint32_t>(h.bit_count));
  Put32(out, h.compression);
  Put32(out, static_cast<std::uint32_t>(h.image_size));
  Put32(out, static_cast<std::uint32_t>(h.x_pels_per_meter));
  Put32(out, static_cast<std::uint32_t>(h.y_pels_per_meter));
  // Written twice, as the colours used and as the colours important.
  Put32(out, h.colors_used);
  Put32(out, h.colors_used);
}

template <std::size_t N>
void PutColorTable(std::vector<std::uint8_t>& out, const std::array<Rgb, N>& table) {
  // BMP colour tables store blue first and end each entry with a reserved zero byte.
  for (const Rgb& c : table) {
    out.push_back(c.blue);
    out.push_back(c.green);
    out.push_back(c.red);
    out.push_back(0);
  }
}

// 4-bit rows, bottom row first, two pixels a byte (left one in the high nibble).
std::vector<std::uint8_t> PackNibbleRows(const ArtMap& map) {
  // Rounds the row up to whole 32-bit words: width 32 needs 128 bits and takes 16 bytes, width 33
  // needs 132 bits and takes 20.
  const std::size_t stride = (static_cast<std::size_t>(map.width) * 4 + 31) / 32 * 4;
  std::vector<std::uint8_t> bits;
  for (int y = map.height - 1; y >= 0; --y) {
    std::vector<std::uint8_t> row(stride, 0);
    for (int x = 0; x < map.width; ++x) {
      // Entries must be 0 to 15, or an odd column would spill into its left neighbour's nibble. An
      // odd width leaves the last low nibble 0.
      row[x / 2] |= static_cast<std::uint8_t>(x % 2 == 0 ? map.At(x, y) << 4 : map.At(x, y));
    }
    bits.insert(bits.end(), row.begin(), row.end());
  }
  return bits;
}

}  // namespace

std::vector<std::uint8_t> BuildSpriteDib(const ArtMap& map) {
  const std::vector<std::uint8_t> bits =
      EncodeRle8(map.pixels, map.width, map.height, kMagentaIndex);
  std::vector<std::uint8_t> out;
  // The whole strip goes in as one image, all frames together, with no file header in front.
  PutInfoHeader(out, {.width = map.width,
                      .height = map.height,
                      .bit_count = 8,
                      .compression = kBiRle8,
                      .image_size = bits.size(),
                      .colors_used = 256});
  PutColorTable(out, SpriteColorTable());
  out.insert(out.end(), bits.begin(), bits.end());
  return out;
}

std::vector<std::uint8_t> BuildIconBmp(const ArtMap& map) {
  const std::vector<std::uint8_t> bits = PackNibbleRows(map);
  // 14 + 40 + 64 = 118, the distance from the start of the file to the first pixel row.
  const std::size_t bits_offset = kFileHeaderSize + kInfoHeaderSize + 16 * 4;
  std::vector<std::uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  Put32(out, static_cast<std::uint32_t>(bits_offset + bits.size()));
  // The two reserved 16-bit fields of the file header.
  Put32(out, 0);
  Put32(out, static_cast<std::uint32_t>(bits_offset));
  PutInfoHeader(out, {.width = map.width,
                      .height = map.height,
                      .bit_count = 4,
                      .image_size = bits.size(),
                      .x_pels_per_meter = map.x_pels_per_meter,
                      .y_pels_per_meter = map.y_pels_per_meter});
  PutColorTable(out, StandardColors());
  out.insert(out.end(), bits.begin(), bits.end());
  return out;
}

std::vector<std::uint8_t> BuildResource(const ArtMap& map) {
  return map.format == ArtFormat::kIcon16 ? BuildIconBmp(map) : BuildSpriteDib(map);
}

}  // namespace zumbra::artc
