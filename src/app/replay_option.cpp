/*
 * Finds the first --replay among the arguments and returns the path after it, passing over all
 * others.
 */
#include "app/replay_option.h"

#include <filesystem>
#include <stdexcept>
#include <string_view>

namespace zumbra::app {

std::optional<std::string> ReplayFileArgument(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) != "--replay") continue;
    if (i + 1 >= argc) throw std::invalid_argument("--replay needs a file");
    std::error_code error;
    const auto absolute = std::filesystem::absolute(argv[i + 1], error);
    // If no absolute path can be formed, the argument is returned as typed.
    return error ? std::string(argv[i + 1]) : absolute.string();
  }
  return std::nullopt;
}

}  // namespace zumbra::app
