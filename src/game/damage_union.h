#pragma once
// Fewer and smaller rectangles for clearing or copying the pixels of two lists of rectangles,
// so that a sprite's place before and after a short move, or a crowd of bees, is not painted
// twice over. Pixels outside both lists may be covered too: the tick only clears or copies
// pixels that are black in the back buffer and the playfield alike outside them.

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "game/damage_list.h"

namespace zumbra::game {

using MergedRects = std::array<PlayfieldRect, 2 * DamageList::kCapacity>;

inline PlayfieldRect BoundingBox(const PlayfieldRect& a, const PlayfieldRect& b) {
  const int left = std::min(a.left, b.left), top = std::min(a.top, b.top);
  const int right = std::max(a.left + a.width, b.left + b.width);
  const int bottom = std::max(a.top + a.height, b.top + b.height);
  return {static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
          static_cast<std::int16_t>(right - left), static_cast<std::int16_t>(bottom - top)};
}

inline int Area(const PlayfieldRect& r) { return r.width * r.height; }

// Writes to out rectangles that cover every pixel of first and second and hold no more
// pixels in all than they do, and returns how many. A rectangle joins the first one already
// written whose bounding box with it holds no more pixels than the two apart; one pass, so
// a crowd costs a comparison per pair and no sorting. Should out fill up (more rectangles
// than two damage lists hold), the rest join the last one. No allocation.
inline std::size_t MergeRects(std::span<const PlayfieldRect> first,
                              std::span<const PlayfieldRect> second, MergedRects& out) {
  std::size_t count = 0;
  for (const auto list : {first, second}) {
    for (const PlayfieldRect& r : list) {
      if (r.width <= 0 || r.height <= 0) continue;
      std::size_t i = 0;
      for (; i < count; ++i) {
        const PlayfieldRect box = BoundingBox(out[i], r);
        if (Area(box) <= Area(out[i]) + Area(r) || i + 1 == out.size()) {
          out[i] = box;
          break;
        }
      }
      if (i == count) out[count++] = r;
    }
  }
  return count;
}

}  // namespace zumbra::game
