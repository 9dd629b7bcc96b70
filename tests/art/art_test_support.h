#pragma once
// Shared facts and helpers of the art tests: the pictures the game draws and byte readers.

#include <cctype>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "art_map.h"

namespace zumbra::art_test {

// A sprite strip as the game uses it: its size, frame height and where, inside a frame, the
// object's position falls (minus the "drawn at" offsets).
struct StripFacts {
  const char* name;
  int width;
  int height;
  int frame_height;
  int anchor_x;
  int anchor_y;
};

inline constexpr StripFacts kStrips[] = {
    {"CAN", 33, 60, 60, 20, 30},    {"SPRAY", 40, 160, 40, 20, 20},
    {"STINGER", 10, 20, 20, 4, 10}, {"CANFADE", 60, 240, 60, 30, 30},
    {"POOF", 40, 160, 40, 20, 20},  {"BEE1", 39, 54, 27, 20, 14},
    {"BEE2", 50, 60, 30, 25, 15},   {"BEE3", 42, 58, 29, 21, 14},
    {"BEE4", 60, 82, 41, 30, 20},   {"BEE5", 59, 84, 42, 30, 21},
    {"BEE6", 59, 104, 52, 30, 26},
};

inline constexpr std::uint8_t kMagenta = 215;

inline std::uint32_t Le32(std::span<const std::uint8_t> b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
inline std::uint16_t Le16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

// The committed pixel map of a picture, by its resource name.
inline artc::ArtMap LoadMapOf(const std::string& name) {
  std::string file = name;
  for (char& c : file) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return artc::LoadArtMap(std::string(ZUMBRA_ART_DIR) + "/" + file + ".txt");
}

}  // namespace zumbra::art_test
