// The tick clears and presents only what changed, yet the playfield must always equal a
// frame composed on a wholly black back buffer, and every pixel that changes must be among
// the rectangles handed to the window for repainting. The rectangles it copies cover every
// pixel of the sprites' rectangles and hold no more pixels than those do.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "game/damage_union.h"
#include "game/game.h"
#include "gfx/bitmap_resource.h"
#include "gfx/surface.h"
#include "headless_game.h"
#include "recorder_host.h"

namespace zumbra::testing {
namespace {

// Marks every pixel the game reports as repainted.
class RepaintHost : public sim::RecorderHost {
 public:
  std::vector<bool> repainted = std::vector<bool>(569 * 385);
  void PlayfieldChanged(std::span<const game::PlayfieldRect> changed) override {
    for (const auto& r : changed) {
      for (int y = r.top; y < r.top + r.height; ++y) {
        std::fill_n(repainted.begin() + y * 569 + r.left, r.width, true);
      }
    }
  }
};

bool SamePixels(const gfx::Surface& a, const gfx::Surface& b) {
  for (int y = 0; y < a.Height(); ++y) {
    if (!std::equal(a.Row(y), a.Row(y) + a.Width(), b.Row(y))) return false;
  }
  return true;
}

bool AllBlack(const gfx::Surface& s) {
  for (int y = 0; y < s.Height(); ++y) {
    for (int x = 0; x < s.Width(); ++x) {
      if (s.PixelAt(x, y) != gfx::PixelFromColor(0)) return false;
    }
  }
  return true;
}

TEST(Damage, PartialClearsAndCopiesShowExactlyTheComposedFrame) {
  RepaintHost host;
  sim::HeadlessGame headless(host, 31, 569, 385, gfx::EmbeddedResources());
  game::Game& game = headless.game;
  const gfx::Surface& imgSpace = headless.imgSpace;
  const gfx::Surface& imgWork = headless.imgWork;
  game.world.LastActiveBee = 39;
  gfx::Surface before = imgSpace;
  int tick = 1;
  for (; tick <= 1500 && game.world.GameRunning; ++tick) {
    SCOPED_TRACE(tick);
    game.imgSpaceMouseMove(static_cast<std::int16_t>(40 + (tick * 29) % 500));
    game.imgSpaceMouseDown();
    std::fill(host.repainted.begin(), host.repainted.end(), false);
    game.Timer1Timer();
    ASSERT_TRUE(SamePixels(imgSpace, imgWork)) << "the playfield shows the back buffer";
    for (int y = 0; y < 385; ++y) {
      for (int x = 0; x < 569; ++x) {
        if (imgSpace.PixelAt(x, y) != before.PixelAt(x, y)) {
          ASSERT_TRUE(host.repainted[y * 569 + x])
              << "changed but not repainted: " << x << "," << y;
        }
      }
    }
    before = imgSpace;
    if (tick % 7 == 0) {
      game.ClearWork();
      ASSERT_TRUE(AllBlack(imgWork)) << "a clear leaves nothing of the last frame";
    }
  }
  EXPECT_GT(tick, 300) << "the run should be long enough to see kills, losses and fades";
  EXPECT_GT(game.world.Score, 0);
}

struct MergeCase {
  const char* name;
  std::vector<game::PlayfieldRect> first, second;
  std::size_t most_rects;  // what a merge that works at all comes down to
};

void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }

// Single pixels two apart, none of which is worth merging with another: enough of them
// fill the merged list.
std::vector<game::PlayfieldRect> Lattice(int from, int count) {
  std::vector<game::PlayfieldRect> rects;
  for (int k = from; k < from + count; ++k) {
    rects.push_back({static_cast<std::int16_t>(2 * (k % 32)), static_cast<std::int16_t>(2 * (k / 32)),
                     1, 1});
  }
  return rects;
}

class MergeTest : public ::testing::TestWithParam<MergeCase> {};

TEST_P(MergeTest, CoversEveryPixelWithNoMorePixelsThanTheRectangles) {
  const MergeCase& c = GetParam();
  constexpr int kSide = 64;
  std::vector<int> wanted(kSide * kSide, 0), covered(kSide * kSide, 0);
  long given_pixels = 0, merged_pixels = 0;
  for (const auto* list : {&c.first, &c.second}) {
    for (const auto& r : *list) {
      for (int y = r.top; y < r.top + r.height; ++y) {
        for (int x = r.left; x < r.left + r.width; ++x) wanted[y * kSide + x] = 1;
      }
      given_pixels += std::max(0, r.width * r.height);
    }
  }
  game::MergedRects merged;
  const std::size_t count = game::MergeRects(c.first, c.second, merged);
  for (std::size_t i = 0; i < count; ++i) {
    const auto& r = merged[i];
    for (int y = r.top; y < r.top + r.height; ++y) {
      for (int x = r.left; x < r.left + r.width; ++x) covered[y * kSide + x] = 1;
    }
    merged_pixels += r.width * r.height;
  }
  for (int p = 0; p < kSide * kSide; ++p) {
    ASSERT_GE(covered[p], wanted[p]) << "left out: " << p % kSide << "," << p / kSide;
  }
  EXPECT_LE(count, c.most_rects);
  // Past what two damage lists hold the rest join the last rectangle, whatever that costs.
  if (c.first.size() + c.second.size() <= merged.size()) {
    EXPECT_LE(merged_pixels, given_pixels);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Damage, MergeTest,
    ::testing::Values(
        MergeCase{"Nothing", {}, {}, 0},
        MergeCase{"One", {{3, 4, 10, 5}}, {}, 1},
        MergeCase{"AMoveAcrossTheLists", {{10, 10, 20, 16}}, {{13, 12, 20, 16}}, 1},
        MergeCase{"SideBySideAndTouching", {{0, 0, 8, 8}, {8, 0, 8, 8}}, {{0, 8, 16, 1}}, 1},
        MergeCase{"OneInsideAnother", {{5, 5, 30, 30}, {10, 10, 4, 4}}, {{5, 5, 30, 30}}, 1},
        MergeCase{"FarApartStayApart", {{0, 0, 4, 4}}, {{60, 60, 4, 4}}, 2},
        MergeCase{"ACrowd",
                  {{0, 0, 20, 20}, {5, 15, 20, 20}, {30, 2, 10, 50}, {2, 40, 60, 3}},
                  {{18, 18, 30, 30}, {50, 0, 14, 64}, {0, 63, 64, 1}},
                  7},
        MergeCase{"EmptyOnesAreNothing", {{4, 4, 0, 9}, {4, 4, 9, 0}}, {}, 0},
        MergeCase{"MoreThanTheListsHold", Lattice(0, 150), Lattice(150, 150), 256}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zumbra::testing
