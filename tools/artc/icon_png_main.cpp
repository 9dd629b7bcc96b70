// artc-png MAP.txt FACTOR OUTPUT.png: the first frame of a pixel map, enlarged FACTOR times,
// on a transparent background.

#include <exception>
#include <iostream>
#include <string>

#include "art_map.h"
#include "icon_png.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: artc-png MAP.txt FACTOR OUTPUT.png\n";
    return 2;
  }
  try {
    const int factor = std::stoi(argv[2]);
    if (factor < 1 || factor > 16) throw std::runtime_error("FACTOR must be 1 to 16");
    zumbra::artc::WriteEnlargedPng(zumbra::artc::LoadArtMap(argv[1]), factor, argv[3]);
  } catch (const std::exception& error) {
    std::cerr << "artc-png: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
