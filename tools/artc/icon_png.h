#pragma once
// Desktop icons from the program icon's pixel maps: every pixel becomes a FACTOR x FACTOR
// square, so the enlargement stays as crisp as the map. The icon's background, the colour of
// its top-left pixel, is made transparent, so a menu shows the
// bee on its own ground; the program keeps its opaque icon.

#include <string>

#include "art_map.h"

namespace zumbra::artc {

// Frame 0 of map, each pixel repeated factor times across and down, as 8-bit RGBA rows; the
// background is alpha 0 (black), every other pixel alpha 255.
std::string EnlargedRgba(const ArtMap& map, int factor);

// Writes frame 0 of map enlarged by factor as an RGBA PNG file. Raises std::runtime_error
// ("cannot write " + path) when the file cannot be written.
void WriteEnlargedPng(const ArtMap& map, int factor, const std::string& path);

}  // namespace zumbra::artc
