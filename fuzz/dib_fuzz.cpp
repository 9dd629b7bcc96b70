// Feeds arbitrary bytes to the bitmap loader as a named resource, then builds and draws a
// sprite from whatever decodes. Only EInvalidGraphic may come out; anything else, and any
// read or write outside a buffer, is a finding.

#include <cstddef>
#include <cstdint>
#include <span>

#include "gfx/bitmap_resource.h"
#include "gfx/dib.h"
#include "gfx/sprite.h"
#include "support/errors.h"

namespace {

void DrawAround(const zumbra::gfx::TSprite& sprite, std::span<const std::uint8_t> bytes) {
  zumbra::gfx::Surface canvas(64, 48);
  const int height = sprite.Bitmap()->Height();
  const auto frame_height = static_cast<std::int16_t>(bytes.size() % 2 ? height : height / 2 + 1);
  const std::int16_t places[][2] = {{0, 0}, {-7, 5}, {50, 40}, {-200, 0}, {3, -30}};
  for (const auto& place : places) {
    for (std::int16_t frame = -1; frame <= 2; ++frame) {
      sprite.Draw(place[0], place[1], frame, frame_height, canvas);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  zumbra::gfx::ResourceStore store;
  store.Add("FUZZ", bytes);
  try {
    auto sprite = zumbra::gfx::TSprite::CreateFromResource(store, "FUZZ");
    DrawAround(*sprite, bytes);
  } catch (const zumbra::EInvalidGraphic&) {
  } catch (const zumbra::EResNotFound&) {
    // Only the empty input: a resource of no bytes is no resource.
    if (size != 0) throw;
  }
  try {
    zumbra::gfx::DecodeDibIndices(bytes);
  } catch (const zumbra::EInvalidGraphic&) {
  }
  return 0;
}
