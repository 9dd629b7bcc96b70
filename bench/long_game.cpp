// A made-up player who lasts (long_player.h): prints, for a seed, input that keeps the game
// running for TICKS ticks as a zumbra-sim --input script. bench/board-load records such games
// (zumbra-sim --seed SEED --ticks TICKS --input FILE --record) to submit games of one length.
//   zumbra-long-game SEED TICKS
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "long_player.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: zumbra-long-game SEED TICKS\n");
    return 2;
  }
  try {
    const auto input = zumbra::bench::LongGame(std::strtoull(argv[1], nullptr, 10),
                                               std::atoi(argv[2]));
    std::fputs(zumbra::bench::InputText(input).c_str(), stdout);
    return 0;
  } catch (const std::runtime_error& error) {
    std::fprintf(stderr, "zumbra-long-game: %s\n", error.what());
    return 1;
  }
}
