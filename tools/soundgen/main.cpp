// zumbra-soundgen OUTPUT_DIR: writes zusnd1.wav, zusnd2.wav and flight.mid into OUTPUT_DIR.
#include <exception>
#include <iostream>
#include <string>

#include "effects.h"
#include "flight_score.h"
#include "wav_writer.h"

int main(int argc, char** argv) {
  using namespace zumbra::soundgen;
  if (argc != 2) {
    std::cerr << "usage: zumbra-soundgen OUTPUT_DIR\n";
    return 2;
  }
  const std::string dir = argv[1];
  // The bytes of each file are built before that file is opened. The files go out one after
  // another, so a failure keeps the earlier ones on disk, skips the rest and returns 1, apart from
  // the 2 for wrong arguments.
  try {
    WriteFile(dir + "/zusnd1.wav", EncodeWav(SprayHiss(), kEffectSampleRate));
    WriteFile(dir + "/zusnd2.wav", EncodeWav(CanClank(), kEffectSampleRate));
    WriteFile(dir + "/flight.mid", BeeFlightMidi());
  } catch (const std::exception& error) {
    std::cerr << "zumbra-soundgen: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
