#pragma once
// `zumbra --replay FILE`: watch a replay right after start-up.

#include <optional>
#include <string>

namespace zumbra::app {

// The FILE after --replay, made absolute against the folder the program was started in
// (start-up then moves to the program's own folder). Raises std::invalid_argument when
// --replay has no file after it.
std::optional<std::string> ReplayFileArgument(int argc, char** argv);

}  // namespace zumbra::app
