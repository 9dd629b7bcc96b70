#pragma once
// Builds small packed DIBs byte by byte for the tests, so each case shows the layout it needs.

#include <cstdint>
#include <vector>

#include "gfx/surface.h"

namespace zumbra::gfx::testing {

struct DibFields {
  std::uint32_t header_size = 40;
  std::int32_t width = 1;
  std::int32_t height = 1;
  std::uint16_t planes = 1;
  std::uint16_t bit_count = 8;
  std::uint32_t compression = 0;
  std::uint32_t size_image = 0;
  std::uint32_t clr_used = 0;
  std::vector<ColorRef> table;     // written as RGBQUADs (blue, green, red, 0)
  std::vector<std::uint8_t> bits;  // the pixel bits exactly as stored
};

inline void PutU16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(v & 0xFF);
  out.push_back((v >> 8) & 0xFF);
}

inline void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}

inline std::vector<std::uint8_t> BuildDib(const DibFields& f) {
  std::vector<std::uint8_t> out;
  PutU32(out, f.header_size);
  PutU32(out, static_cast<std::uint32_t>(f.width));
  PutU32(out, static_cast<std::uint32_t>(f.height));
  PutU16(out, f.planes);
  PutU16(out, f.bit_count);
  PutU32(out, f.compression);
  PutU32(out, f.size_image);
  PutU32(out, 0);  // pixels per metre, x
  PutU32(out, 0);  // pixels per metre, y
  PutU32(out, f.clr_used);
  PutU32(out, 0);  // important colours
  for (ColorRef c : f.table) {
    out.push_back((c >> 16) & 0xFF);
    out.push_back((c >> 8) & 0xFF);
    out.push_back(c & 0xFF);
    out.push_back(0);
  }
  out.insert(out.end(), f.bits.begin(), f.bits.end());
  return out;
}

// Uncompressed 8-bit bits from rows given top row first: stored bottom row first, each row
// padded to 4 bytes.
inline std::vector<std::uint8_t> Bits8(const std::vector<std::vector<std::uint8_t>>& rows) {
  std::vector<std::uint8_t> out;
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    out.insert(out.end(), row->begin(), row->end());
    while (out.size() % 4) out.push_back(0);
  }
  return out;
}

// A colour table of n entries whose entry i is easy to recognise.
inline std::vector<ColorRef> NumberedTable(int n) {
  std::vector<ColorRef> table;
  for (int i = 0; i < n; ++i) {
    table.push_back(static_cast<ColorRef>(i) | (static_cast<ColorRef>(255 - i % 256) << 8) |
                    (0x40u << 16));
  }
  return table;
}

}  // namespace zumbra::gfx::testing
