/*
 * Supplies the fixed colour tables that map entries index into. One is computed from level lists
 * and the other written out; each is built on first use and then shared by reference for the rest
 * of the program.
 */
#include "color_tables.h"

namespace zumbra::artc {

namespace {

std::array<Rgb, 256> BuildSpriteColorTable() {
  constexpr std::array<std::uint8_t, 6> kRedBlueLevels = {0, 85, 128, 170, 213, 255};
  constexpr std::array<std::uint8_t, 7> kGreenLevels = {0, 43, 85, 128, 170, 213, 255};
  constexpr std::array<std::uint8_t, 4> kGreys = {63, 107, 149, 195};
  std::array<Rgb, 256> table{};
  // The full cube would have 252 entries, but its last, 251, would be white; the loop stops before
  // it, and white sits at 255 instead.
  for (int i = 0; i <= 250; ++i) {
    // An index is red + 6 * green + 42 * blue in level numbers. Entry 215 has red level 5, green
    // level 0 and blue level 5, giving 255, 0, 255: magenta.
    table[i] = {kRedBlueLevels[i % 6], kGreenLevels[(i / 6) % 7], kRedBlueLevels[i / 42]};
  }
  for (int g = 0; g < 4; ++g) table[251 + g] = {kGreys[g], kGreys[g], kGreys[g]};
  table[255] = {255, 255, 255};
  return table;
}

}  // namespace

const std::array<Rgb, 256>& SpriteColorTable() {
  static const std::array<Rgb, 256> table = BuildSpriteColorTable();
  return table;
}

const std::array<Rgb, 16>& StandardColors() {
  static const std::array<Rgb, 16> colors = {{{0, 0, 0},
                                              {128, 0, 0},
                                              {0, 128, 0},
                                              {128, 128, 0},
                                              {0, 0, 128},
                                              {128, 0, 128},
                                              {0, 128, 128},
                                              {192, 192, 192},
                                              {128, 128, 128},
                                              {255, 0, 0},
                                              {0, 255, 0},
                                              {255, 255, 0},
                                              {0, 0, 255},
                                              {255, 0, 255},
                                              {0, 255, 255},
                                              {255, 255, 255}}};
  return colors;
}

}  // namespace zumbra::artc
