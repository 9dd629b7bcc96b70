#pragma once
// Desktop icons from the program icon's pixel maps: every pixel becomes a FACTOR x FACTOR
// square, so the enlargement stays as crisp as the map.

#include <string>

#include "art_map.h"

namespace zumbra::artc {

// Frame 0 of map, each pixel repeated factor times across and down, as 8-bit RGB rows.
std::string EnlargedRgb(const ArtMap& map, int factor);

// Writes frame 0 of map enlarged by factor as an RGB PNG file. Raises std::runtime_error
// ("cannot write " + path) when the file cannot be written.
void WriteEnlargedPng(const ArtMap& map, int factor, const std::string& path);

}  // namespace zumbra::artc
