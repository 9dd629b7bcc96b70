#pragma once
// Review output for the game's pictures: the stored files, and one contact sheet of them.

#include <string>

namespace zumbra::sim {

// Writes every embedded picture into dir as it is stored: each sprite strip as NAME.bmp
// (its packed DIB behind a 14-byte file header) and the icons CANICON.bmp, MAINICON.bmp
// and ICON.bmp byte for byte. Raises EInOutError ("Cannot create file " + path).
void ExportArt(const std::string& dir);

// Writes one PNG with every frame of every picture enlarged 4 times on dark grey, each
// labelled with the picture's name and frame number. Sprite frames are shown over black,
// the playfield's colour, with their transparent pixels left out.
void WriteContactSheet(const std::string& png_path);

}  // namespace zumbra::sim
