#pragma once
// The BI_RLE8 encoding of an 8-bit picture.

#include <cstdint>
#include <span>
#include <vector>

namespace zumbra::artc {

// Encodes `pixels` (width x height entries, row 0 at the top) bottom row first. Each row is
// padded up to a multiple of 4 pixels with `pad`, split into runs of one value (encoded
// mode) and stretches of 3 or more mixed values (absolute mode, padded to an even length),
// and closed with an end-of-line; an end-of-bitmap closes the whole.
std::vector<std::uint8_t> EncodeRle8(std::span<const std::uint8_t> pixels, int width, int height,
                                     std::uint8_t pad);

}  // namespace zumbra::artc
