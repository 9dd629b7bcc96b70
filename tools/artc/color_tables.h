#pragma once
// The two colour tables the game's pictures are drawn in: the shared 256-entry table of the
// sprite strips and the 16 standard colours of the icons.

#include <array>
#include <cstdint>

namespace zumbra::artc {

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Entry 215 of the 256-entry table: the transparent background of every sprite strip.
inline constexpr std::uint8_t kMagentaIndex = 215;

// Entries 0..250 form a 6 x 7 x 6 colour cube (red fastest, then green, then blue),
// 251..254 four greys and 255 white.
const std::array<Rgb, 256>& SpriteColorTable();

// Black, maroon, green, olive, navy, purple, teal, silver, grey, red, lime, yellow, blue,
// fuchsia, aqua, white.
const std::array<Rgb, 16>& StandardColors();

}  // namespace zumbra::artc
