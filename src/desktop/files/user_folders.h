#pragma once
// Where the game's files live: the data it reads (sounds, help) and the folder it writes the
// high-score table into. A build or portable folder keeps both beside the program; an
// installed program reads from the install's data folder and writes into the user's own.

#include <filesystem>
#include <optional>
#include <string>

namespace zumbra::app {

// The install's data folder, relative to the folder of the installed programs.
extern const char* const kInstalledDataFolder;

// The folder holding the sounds and the help: the program's own folder when they lie there,
// else the install's data folder when they lie there, else the program's folder (the game
// then runs silent and says the help is missing).
std::filesystem::path FindDataFolder(const std::filesystem::path& program_folder);

// The user's folder for Zumbra's files: $XDG_DATA_HOME/zumbra, or ~/.local/share/zumbra
// when XDG_DATA_HOME is unset, empty or relative. Nothing when neither gives an absolute path.
std::optional<std::filesystem::path> UserDataFolder(const char* xdg_data_home, const char* home);

// True when the user's configuration folder is known: XDG_CONFIG_HOME when it is set and not
// empty, else HOME, and absolute. Without one Qt would put the settings at the root of the
// file system or under the current folder.
bool HasConfigHome(const char* xdg_config_home, const char* home);

struct FolderFacts {
  bool data_in_install = false;  // the data was found in the install's data folder
  bool folder_writable = false;  // a new file can be made in the program's folder
  bool table_writable = false;   // the program's folder holds a zuhigh.dat we may write
};

// True when the high-score table belongs beside the program. An installed program never
// writes there, even when it could (started by root), so nothing is left behind in a system
// folder.
bool KeepTableBesideProgram(const FolderFacts& facts);

// The folder to make current: the program's own, or the user's data folder (made when
// missing). Falls back to the program's folder when the user's cannot be made.
std::filesystem::path ChooseWorkFolder(const std::filesystem::path& program_folder,
                                       const std::filesystem::path& data_folder);

}  // namespace zumbra::app
