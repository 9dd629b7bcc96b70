#include "desktop/files/player_settings.h"

#include <QSettings>
#include <QVariant>

namespace zumbra::app {
namespace {

QSettings TheFile() {
  return QSettings(QSettings::IniFormat, QSettings::UserScope, "zumbra", "zumbra");
}

// A value that is there but not one the program writes counts as damage, like a broken file.
bool ReadSwitch(const QSettings& file, const char* key, bool fallback, bool& damaged) {
  const QVariant value = file.value(key);
  if (!value.isValid()) return fallback;
  const QString text = value.toString();
  if (text == "true") return true;
  if (text == "false") return false;
  damaged = true;
  return fallback;
}

int ReadZoom(const QSettings& file, int fallback, bool& damaged) {
  const QVariant value = file.value("zoom");
  if (!value.isValid()) return fallback;
  bool number = false;
  const int zoom = value.toString().toInt(&number);
  if (number && zoom >= 1 && zoom <= kLargestZoom) return zoom;
  damaged = true;
  return fallback;
}

}  // namespace

PlayerSettings LoadPlayerSettings() {
  const PlayerSettings defaults;
  QSettings file = TheFile();
  if (file.status() != QSettings::NoError) return defaults;
  bool damaged = false;
  PlayerSettings settings;
  settings.sound = ReadSwitch(file, "sound", defaults.sound, damaged);
  settings.music = ReadSwitch(file, "music", defaults.music, damaged);
  settings.zoom = ReadZoom(file, defaults.zoom, damaged);
  settings.full_screen = ReadSwitch(file, "full_screen", defaults.full_screen, damaged);
  return damaged ? defaults : settings;
}

void SavePlayerSettings(const PlayerSettings& settings) {
  // A damaged file is written over whole; one that cannot be written keeps what it had.
  QSettings file = TheFile();
  file.setValue("sound", settings.sound ? "true" : "false");
  file.setValue("music", settings.music ? "true" : "false");
  file.setValue("zoom", QString::number(settings.zoom));
  file.setValue("full_screen", settings.full_screen ? "true" : "false");
  file.sync();
}

}  // namespace zumbra::app
