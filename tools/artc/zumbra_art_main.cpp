// zumbra-art [--export-art DIR] [--contact-sheet FILE.png]: writes the game's pictures out
// for review.

#include <exception>
#include <iostream>
#include <string>

#include "sim/art_export.h"

int main(int argc, char** argv) {
  // The count includes the program name, so whole option and value pairs always leave it odd: two
  // pairs make 5, while an option without its value makes an even count.
  if (argc < 3 || argc % 2 == 0) {
    std::cerr << "usage: zumbra-art [--export-art DIR] [--contact-sheet FILE.png]\n";
    return 2;
  }
  try {
    // Each option acts as soon as it is read, so an unknown option after a good one still leaves
    // the first one's output written.
    for (int i = 1; i + 1 < argc; i += 2) {
      const std::string flag = argv[i];
      if (flag == "--export-art") {
        zumbra::sim::ExportArt(argv[i + 1]);
      } else if (flag == "--contact-sheet") {
        zumbra::sim::WriteContactSheet(argv[i + 1]);
      } else {
        std::cerr << "zumbra-art: unknown option " << flag << "\n";
        return 2;
      }
    }
  } catch (const std::exception& error) {
    std::cerr << "zumbra-art: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
