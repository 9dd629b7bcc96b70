#pragma once
// The first steps of the program, before any window exists.

#include <filesystem>

namespace zumbra::game {
class Random;
}

namespace zumbra::app {

// The folder the running program was started from (empty when the system does not say).
std::filesystem::path ProgramDirectory();

// Makes the folder of the high-score file the current one and seeds the generator from the
// clock. That is the program's own folder in a build or portable folder, the user's data
// folder for an installed program (see user_folders.h); a failure leaves the folder it was
// started in.
void SetStartupDirectory(game::Random& random);

// The folder of the sounds and the help found by SetStartupDirectory; the current folder
// when it has not run.
std::filesystem::path DataFolder();

}  // namespace zumbra::app
