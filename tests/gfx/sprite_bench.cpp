// One tick clears the 569 x 385 back buffer, draws about fifty sprites into it and copies it
// to the playfield. The fifty draws must cost at most twice the clear plus the copy.

#include <benchmark/benchmark.h>

#include <memory>

#include "gfx/sprite.h"
#include "gfx/surface.h"

namespace zumbra::gfx {
namespace {

constexpr int kFrameWidth = 569;
constexpr int kFrameHeight = 385;
constexpr ColorRef kMagenta = 0x00FF00FF;

// A bee-sized strip of two 41-pixel frames: an oval figure on magenta, striped.
std::unique_ptr<TSprite> BeeLikeSprite() {
  auto strip = std::make_unique<Surface>(60, 82);
  for (int y = 0; y < 82; ++y)
    for (int x = 0; x < 60; ++x) {
      const int fy = y % 41 - 20, fx = x - 30;
      const bool inside = fx * fx * 16 + fy * fy * 25 < 30 * 30 * 16;
      const ColorRef colour = !inside ? kMagenta : (fy / 4) % 2 ? 0x0000C0FF : 0x00101010;
      strip->SetPixelAt(x, y, PixelFromColor(colour));
    }
  return TSprite::CreateFromBitmap(std::move(strip));
}

void BM_ClearAndCopyFrame(benchmark::State& state) {
  Surface work(kFrameWidth, kFrameHeight), space(kFrameWidth, kFrameHeight);
  for (auto _ : state) {
    work.FillRect(0, 0, kFrameWidth, kFrameHeight, 0);
    space.BitBlt(0, 0, kFrameWidth, kFrameHeight, work, 0, 0, Rop::SrcCopy);
    benchmark::DoNotOptimize(space.Row(0));
  }
}
BENCHMARK(BM_ClearAndCopyFrame);

void BM_FiftyDraws(benchmark::State& state) {
  auto bee = BeeLikeSprite();
  Surface work(kFrameWidth, kFrameHeight);
  for (auto _ : state) {
    for (int i = 0; i < 50; ++i) {
      const auto x = static_cast<std::int16_t>((i * 97) % (kFrameWidth + 40) - 40);
      const auto y = static_cast<std::int16_t>((i * 53) % (kFrameHeight + 30) - 30);
      bee->Draw(x, y, static_cast<std::int16_t>(i % 2), 41, work);
    }
    benchmark::DoNotOptimize(work.Row(0));
  }
}
BENCHMARK(BM_FiftyDraws);

}  // namespace
}  // namespace zumbra::gfx
