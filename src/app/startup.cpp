/*
 * Finds the program's folder through Linux's /proc, makes it the current one and seeds the
 * generator with the clock's nanoseconds.
 */
#include "app/startup.h"

#include <chrono>
#include <system_error>

#include "game/random.h"

namespace zumbra::app {

std::filesystem::path ProgramDirectory() {
  std::error_code error;
  const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
  // Failure is reported in error, not thrown; the empty path makes SetStartupDirectory skip the
  // move.
  return error ? std::filesystem::path() : program.parent_path();
}

void SetStartupDirectory(game::Random& random) {
  const auto directory = ProgramDirectory();
  std::error_code ignored;
  if (!directory.empty()) std::filesystem::current_path(directory, ignored);
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  random.Seed(static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
}

}  // namespace zumbra::app
