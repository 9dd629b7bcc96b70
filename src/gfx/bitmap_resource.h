#pragma once
// Named bitmap resources (packed DIBs) and the loader that turns one into a bitmap.

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "gfx/surface.h"

namespace zumbra::gfx {

// A set of named resources, each a block of bytes: for bitmaps a packed DIB (the 40-byte
// header, the colour table, the pixel bits). The program's own live in EmbeddedResources().
class ResourceStore {
 public:
  void Add(std::string name, std::span<const std::uint8_t> bytes);
  // The bytes of the named resource, or an empty span when there is none.
  std::span<const std::uint8_t> Find(std::string_view name) const;

 private:
  std::map<std::string, std::span<const std::uint8_t>, std::less<>> entries_;
};

// The resources compiled into the program (the game's pictures and icons).
const ResourceStore& EmbeddedResources();

// Decodes the named packed DIB into a new bitmap with the DIB's size, row 0 at the top,
// carrying the palette the classic loader would have built for it.
// Raises EResNotFound ("Cannot find the bitmap " + name) when the store has no such name,
// and EInvalidGraphic when its bytes are not a DIB the loader can read.
std::unique_ptr<Surface> LoadBitmapResource(std::string_view res_name);
std::unique_ptr<Surface> LoadBitmapResource(const ResourceStore& store,
                                            std::string_view res_name);

// The number of colour-table entries of a DIB header: biClrUsed's low 16 bits when not 0,
// else 2, 16 or 256 for 1, 4 or 8 bits per pixel, else 0.
std::int16_t ColorTableSize(std::span<const std::uint8_t> header);

}  // namespace zumbra::gfx
