#pragma once
// The first steps of the program, before any window exists.

#include <filesystem>

namespace zumbra::game {
class Random;
}

namespace zumbra::app {

// The folder the running program was started from (empty when the system does not say).
std::filesystem::path ProgramDirectory();

// Makes the program's own folder the current one (the high-score file and the sounds are
// looked for there; a failure leaves the folder it was started in) and seeds the generator
// from the clock.
void SetStartupDirectory(game::Random& random);

}  // namespace zumbra::app
