#pragma once
// The rectangles of a surface painted since it was last known to be black, so that the tick
// clears and presents only what changed. Fixed capacity: a list that overflows stands for
// the whole surface.

#include <cstdint>
#include <span>

namespace zumbra::game {

struct PlayfieldRect {
  std::int16_t left, top, width, height;
};

class DamageList {
 public:
  static constexpr int kCapacity = 128;

  // Adds the part of the rectangle that lies on a width x height surface.
  void Add(int left, int top, int width, int height, int surface_width, int surface_height);
  // Stands for every pixel of the surface.
  void MarkWhole() { whole_ = true; }
  void Clear() {
    count_ = 0;
    whole_ = false;
  }

  bool Whole() const { return whole_; }
  std::span<const PlayfieldRect> Rects() const {
    return {rects_, static_cast<std::size_t>(count_)};
  }

 private:
  PlayfieldRect rects_[kCapacity] = {};
  int count_ = 0;
  bool whole_ = true;  // nothing is known about a new surface
};

}  // namespace zumbra::game
