#include "gfx/bitmap_resource.h"

#include <string>

#include "gfx/dib.h"
#include "support/errors.h"

namespace zumbra::gfx {
namespace {

// Pictures of two colours or without a colour table get no palette. A 16-colour picture
// would take the system palette's first and last eight entries on a palette display; ours
// has no system palette, so it keeps its own table like every other picture.
std::vector<ColorRef> PaletteFromColorTable(std::span<const std::uint8_t> dib,
                                            const DibHeader& header) {
  if (header.color_count <= 2) return {};
  return ReadColorTable(dib, header);
}

}  // namespace

void ResourceStore::Add(std::string name, std::span<const std::uint8_t> bytes) {
  entries_.insert_or_assign(std::move(name), bytes);
}

std::span<const std::uint8_t> ResourceStore::Find(std::string_view name) const {
  const auto it = entries_.find(name);
  return it == entries_.end() ? std::span<const std::uint8_t>() : it->second;
}

std::unique_ptr<Surface> LoadBitmapResource(std::string_view res_name) {
  return LoadBitmapResource(EmbeddedResources(), res_name);
}

std::unique_ptr<Surface> LoadBitmapResource(const ResourceStore& store, std::string_view res_name) {
  const std::span<const std::uint8_t> dib = store.Find(res_name);
  if (dib.empty()) throw EResNotFound("Cannot find the bitmap " + std::string(res_name));
  const DibHeader header = ReadDibHeader(dib);
  std::unique_ptr<Surface> bitmap = DecodeDib(dib);
  bitmap->SetPalette(PaletteFromColorTable(dib, header));
  return bitmap;
}

}  // namespace zumbra::gfx
