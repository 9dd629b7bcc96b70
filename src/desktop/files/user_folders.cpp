#include "desktop/files/user_folders.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "scores/high_score_list.h"

namespace zumbra::app {

namespace fs = std::filesystem;

const char* const kInstalledDataFolder = ZUMBRA_INSTALLED_DATA_FOLDER;

namespace {

// The sound of a shot stands for all the game's data: every layout ships it with the rest.
constexpr const char* kDataMarker = "zusnd1.wav";

bool HoldsData(const fs::path& folder) {
  std::error_code ignored;
  return fs::is_regular_file(folder / kDataMarker, ignored);
}

bool Writable(const fs::path& path) {
  return ::access(path.c_str(), W_OK) == 0;
}

FolderFacts Facts(const fs::path& program_folder, const fs::path& data_folder) {
  FolderFacts facts;
  facts.data_in_install = data_folder != program_folder;
  facts.folder_writable = Writable(program_folder);
  const fs::path table = program_folder / scores::kHighScoreFileName;
  std::error_code ignored;
  facts.table_writable = fs::is_regular_file(table, ignored) && Writable(table);
  return facts;
}

}  // namespace

fs::path FindDataFolder(const fs::path& program_folder) {
  if (HoldsData(program_folder)) return program_folder;
  const fs::path installed = (program_folder / kInstalledDataFolder).lexically_normal();
  return HoldsData(installed) ? installed : program_folder;
}

std::optional<fs::path> UserDataFolder(const char* xdg_data_home, const char* home) {
  // Relative paths in XDG variables are invalid and must be ignored.
  if (xdg_data_home != nullptr && fs::path(xdg_data_home).is_absolute()) {
    return fs::path(xdg_data_home) / "zumbra";
  }
  if (home != nullptr && fs::path(home).is_absolute()) {
    return fs::path(home) / ".local" / "share" / "zumbra";
  }
  return std::nullopt;
}

bool HasConfigHome(const char* xdg_config_home, const char* home) {
  // Qt takes XDG_CONFIG_HOME as it is whenever it is not empty, so a relative one is not
  // passed over for HOME here either.
  const char* folder =
      xdg_config_home != nullptr && *xdg_config_home != '\0' ? xdg_config_home : home;
  return folder != nullptr && fs::path(folder).is_absolute();
}

bool KeepTableBesideProgram(const FolderFacts& facts) {
  if (facts.data_in_install) return false;
  return facts.folder_writable || facts.table_writable;
}

fs::path ChooseWorkFolder(const fs::path& program_folder, const fs::path& data_folder) {
  if (KeepTableBesideProgram(Facts(program_folder, data_folder))) return program_folder;
  const auto user = UserDataFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  if (!user) return program_folder;
  std::error_code error;
  fs::create_directories(*user, error);
  return error ? program_folder : *user;
}

}  // namespace zumbra::app
