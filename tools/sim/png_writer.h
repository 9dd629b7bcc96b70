#pragma once
// Writes a colour surface as an 8-bit RGB PNG file.

#include <string>

#include "gfx/surface.h"

namespace zumbra::sim {

// Raises EInOutError ("Cannot create file " + path) when the file cannot be written.
void WritePng(const gfx::Surface& surface, const std::string& path);

}  // namespace zumbra::sim
