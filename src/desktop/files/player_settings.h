#pragma once
// What the player chose and finds again at the next run: Sound, Music, Zoom and Full Screen,
// kept in the user's configuration folder (~/.config/zumbra/zumbra.ini). A missing, damaged or
// unreadable file gives the defaults, which are the first run's state (anything but a regular
// file there also, with a line on stderr); a file that cannot be written, or no usable home
// folder, loses only the change with one line on stderr. Neither is ever an error box.

namespace zumbra::app {

struct PlayerSettings {
  bool sound = true;
  bool music = true;
  int zoom = 1;  // 1 to 4
  bool full_screen = false;

  bool operator==(const PlayerSettings&) const = default;
};

inline constexpr int kLargestZoom = 4;

PlayerSettings LoadPlayerSettings();
void SavePlayerSettings(const PlayerSettings& settings);

}  // namespace zumbra::app
