/*
 * Finds the program's folder through /proc/self/exe, derives the data and work folders from it,
 * and seeds the random generator from the clock. SetStartupDirectory leaves the data folder in a
 * file-wide variable. DataFolder reads it later, so the order of the two calls matters.
 */
#include "desktop/window/startup.h"

#include <chrono>
#include <system_error>

#include "desktop/files/user_folders.h"
#include "game/random.h"

namespace zumbra::app {

namespace {
std::filesystem::path data_folder;
}  // namespace

std::filesystem::path ProgramDirectory() {
  std::error_code error;
  const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : program.parent_path();
}

void SetStartupDirectory(game::Random& random) {
  const auto directory = ProgramDirectory();
  std::error_code ignored;
  // Without a program folder data_folder stays empty, and DataFolder answers with the current
  // folder.
  if (!directory.empty()) {
    data_folder = FindDataFolder(directory);
    std::filesystem::current_path(ChooseWorkFolder(directory, data_folder), ignored);
  }
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  random.Seed(static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
}

std::filesystem::path DataFolder() {
  if (!data_folder.empty()) return data_folder;
  std::error_code ignored;
  return std::filesystem::current_path(ignored);
}

}  // namespace zumbra::app
