#pragma once
// The packed-DIB decoder: a 40-byte BITMAPINFOHEADER, its colour table and the pixel bits,
// with 1, 4, 8 or 24 bits per pixel, uncompressed or BI_RLE8. Every read is checked against
// the buffer; whatever is not a DIB we can decode raises EInvalidGraphic.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "gfx/surface.h"

namespace zumbra::gfx {

inline constexpr std::uint32_t kBiRgb = 0;
inline constexpr std::uint32_t kBiRle8 = 1;
inline constexpr int kDibHeaderSize = 40;
// The largest picture we decode, so a hostile header cannot make us allocate gigabytes.
inline constexpr int kDibMaxSide = 32767;
inline constexpr std::int64_t kDibMaxPixels = 16 * 1024 * 1024;

// The header fields the decoder uses, after checking.
struct DibHeader {
  int width = 0;
  int height = 0;
  int bit_count = 0;
  std::uint32_t compression = kBiRgb;
  std::uint32_t size_image = 0;
  int color_count = 0;          // entries of the colour table
  std::size_t bits_offset = 0;  // biSize + 4 x colour count
};

// A decoded indexed picture, row 0 at the top: one colour-table index per pixel.
struct DibIndices {
  int width = 0;
  int height = 0;
  std::vector<ColorRef> color_table;  // plain colours 0x00BBGGRR, in table order
  std::vector<std::uint8_t> indices;  // width x height, row by row
};

// Reads and checks the header and the colour-table extent.
DibHeader ReadDibHeader(std::span<const std::uint8_t> dib);

// The colour table as plain colours 0x00BBGGRR.
std::vector<ColorRef> ReadColorTable(std::span<const std::uint8_t> dib, const DibHeader& header);

// Decodes a picture of 1, 4 or 8 bits per pixel to its indices (24 bits raise
// EInvalidGraphic: there are no indices). Pixels that an RLE8 stream skips are index 0.
DibIndices DecodeDibIndices(std::span<const std::uint8_t> dib);

// Decodes any supported DIB to a colour surface, row 0 at the top. Indices past the colour
// table show black. The surface carries no palette; the loader decides that.
std::unique_ptr<Surface> DecodeDib(std::span<const std::uint8_t> dib);

}  // namespace zumbra::gfx
