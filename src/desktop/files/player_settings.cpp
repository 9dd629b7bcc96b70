#include "desktop/files/player_settings.h"

#include <QFileInfo>
#include <QSettings>

#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

#include "desktop/files/settings_file.h"
#include "desktop/files/user_folders.h"

namespace zumbra::app {
namespace {

// ~/.config/zumbra/zumbra.ini, or nothing without a usable home folder. Qt says where its
// settings folder is (a test moves it with QSettings::setPath), but QSettings never opens
// our file: it would wait on a FIFO and replace a link's target by a file of its own. It is
// asked instead for the name of a file in our folder that we never make, which it looks for
// and does not find.
std::optional<std::string> SettingsPath() {
  if (!HasConfigHome(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"))) return std::nullopt;
  const QSettings unused(QSettings::IniFormat, QSettings::UserScope, "zumbra/.unused");
  return (QFileInfo(unused.fileName()).path() + "/zumbra.ini").toStdString();
}

}  // namespace

PlayerSettings LoadPlayerSettings() {
  const std::optional<std::string> path = SettingsPath();
  if (!path) return {};
  try {
    const std::optional<std::string> text = ReadSettingsFile(*path);
    if (!text) return {};
    return ParseSettingsText(*text).value_or(PlayerSettings{});
  } catch (const std::exception& error) {
    std::cerr << "zumbra: settings not read: " << error.what() << '\n';
    return {};
  }
}

// A damaged file is written over whole; one that cannot be written keeps what it had.
void SavePlayerSettings(const PlayerSettings& settings) {
  const std::optional<std::string> path = SettingsPath();
  if (!path) {
    std::cerr << "zumbra: settings not saved: no home folder (HOME and XDG_CONFIG_HOME are "
                 "unset, empty or relative)\n";
    return;
  }
  try {
    WriteSettingsFile(*path, SettingsText(settings));
  } catch (const std::exception& error) {
    std::cerr << "zumbra: settings not saved: " << error.what() << '\n';
  }
}

}  // namespace zumbra::app
