#pragma once
// The pixels of two lists of rectangles as disjoint rectangles, so that clearing or copying
// them touches every pixel once however much the sprites' rectangles overlap (a crowd of bees,
// a bee's place before and after its move).

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <utility>

#include "game/damage_list.h"

namespace zumbra::game {

// Calls each_rect(left, top, width, height) for disjoint rectangles that together cover
// exactly the pixels of the rectangles of first and second: bands of rows between the edges,
// top first, each cut where no rectangle covers it. No allocation.
template <typename EachRect>
void ForEachRectOfUnion(std::span<const PlayfieldRect> first, std::span<const PlayfieldRect> second,
                        EachRect each_rect) {
  constexpr std::size_t kMost = 2 * DamageList::kCapacity;
  std::array<PlayfieldRect, kMost> rects;
  std::size_t count = 0;
  for (const auto list : {first, second}) {
    for (const PlayfieldRect& r : list) {
      if (r.width > 0 && r.height > 0 && count < kMost) rects[count++] = r;
    }
  }
  std::array<int, 2 * kMost> edges;
  std::size_t edge_count = 0;
  for (std::size_t i = 0; i < count; ++i) {
    edges[edge_count++] = rects[i].top;
    edges[edge_count++] = rects[i].top + rects[i].height;
  }
  std::sort(edges.begin(), edges.begin() + edge_count);
  const auto last_edge = std::unique(edges.begin(), edges.begin() + edge_count);
  std::array<std::pair<int, int>, kMost> spans;
  for (auto edge = edges.begin(); edge + 1 < last_edge; ++edge) {
    const int top = edge[0], bottom = edge[1];
    std::size_t span_count = 0;
    for (std::size_t i = 0; i < count; ++i) {
      if (rects[i].top <= top && rects[i].top + rects[i].height >= bottom) {
        spans[span_count++] = {rects[i].left, rects[i].left + rects[i].width};
      }
    }
    std::sort(spans.begin(), spans.begin() + span_count);
    for (std::size_t i = 0; i < span_count;) {
      const int left = spans[i].first;
      int right = spans[i].second;
      for (++i; i < span_count && spans[i].first <= right; ++i) right = std::max(right, spans[i].second);
      each_rect(left, top, right - left, bottom - top);
    }
  }
}

}  // namespace zumbra::game
