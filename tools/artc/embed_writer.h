#pragma once
// Writes the C++ source that compiles the pictures into the program.

#include <string>
#include <vector>

#include "art_map.h"

namespace zumbra::artc {

// A translation unit with one byte array per picture and the definition of
// zumbra::gfx::EmbeddedResources(), which registers each under every name of its map.
std::string EmbeddedSource(const std::vector<ArtMap>& maps);

}  // namespace zumbra::artc
