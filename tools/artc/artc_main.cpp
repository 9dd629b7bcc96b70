// artc OUTPUT.cpp MAP.txt...: compiles the game's pixel maps into a C++ source file.

#include <exception>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "art_map.h"
#include "embed_writer.h"

// Returns 2 for a wrong command line and 1 when reading, compiling or writing fails.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: artc OUTPUT.cpp MAP.txt...\n";
    return 2;
  }
  try {
    std::vector<zumbra::artc::ArtMap> maps;
    for (int i = 2; i < argc; ++i) maps.push_back(zumbra::artc::LoadArtMap(argv[i]));
    // The whole text is built before the output is opened, so a faulty map leaves an existing
    // output file untouched.
    const std::string source = zumbra::artc::EmbeddedSource(maps);
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << source;
    // Flushing brings out errors still hidden in the buffer; a failed open also ends up here.
    if (!out.flush()) {
      std::cerr << "artc: cannot write " << argv[1] << "\n";
      return 1;
    }
  } catch (const std::exception& error) {
    std::cerr << "artc: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
