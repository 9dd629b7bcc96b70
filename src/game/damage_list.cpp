/*
 * Clips each painted rectangle to the surface and stores what is left; once the list stands for
 * the whole surface, further rectangles are ignored until Clear.
 */
#include "game/damage_list.h"

#include <algorithm>

namespace zumbra::game {

void DamageList::Add(int left, int top, int width, int height, int surface_width,
                     int surface_height) {
  if (whole_) return;
  // Taken before left and top are clamped: left -5 with width 20 must end at 15, not 20.
  const int right = std::min(left + width, surface_width);
  const int bottom = std::min(top + height, surface_height);
  left = std::max(left, 0);
  top = std::max(top, 0);
  if (left >= right || top >= bottom) return;  // wholly off the surface: nothing painted
  if (count_ == kCapacity) {
    whole_ = true;
    return;
  }
  rects_[count_++] = {static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
                      static_cast<std::int16_t>(right - left),
                      static_cast<std::int16_t>(bottom - top)};
}

}  // namespace zumbra::game
