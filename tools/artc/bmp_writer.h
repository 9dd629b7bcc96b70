#pragma once
// Turns a parsed map into the bytes the program stores for it.

#include <cstdint>
#include <vector>

#include "art_map.h"

namespace zumbra::artc {

inline constexpr std::uint32_t kBiRle8 = 1;
inline constexpr std::size_t kInfoHeaderSize = 40;
inline constexpr std::size_t kFileHeaderSize = 14;

// A sprite strip as a packed DIB: 40-byte header (8 bits, BI_RLE8, 256 colours used and
// important, resolution 0), the shared 256-entry colour table, the RLE8 pixel bits.
std::vector<std::uint8_t> BuildSpriteDib(const ArtMap& map);

// An icon as a complete BMP file: file header, 40-byte header (4 bits, no compression,
// the map's resolution, biClrUsed 0), the 16 standard colours, rows bottom-up padded to
// 4 bytes.
std::vector<std::uint8_t> BuildIconBmp(const ArtMap& map);

// The bytes a map compiles to, by its format.
std::vector<std::uint8_t> BuildResource(const ArtMap& map);

}  // namespace zumbra::artc
