#pragma once
// What the player chose and finds again at the next run: Sound, Music, Zoom, Full Screen and
// the score board, kept in the user's configuration folder (~/.config/zumbra/zumbra.ini). A
// missing, damaged or unreadable file gives the defaults, which are the first run's state
// (anything but a regular file there also, with a line on stderr); a file that cannot be
// written, or no usable home folder, loses only the change with one line on stderr. Neither
// is ever an error box.

#include <cstddef>
#include <string>

namespace zumbra::app {

// The score board the player opted into. Nothing is ever sent while the address is empty or
// sending is off.
struct BoardChoice {
  std::string address;  // "http://host:port", empty until the player fills it in
  std::string name;     // shown on the board; empty means the last high-score name
  bool send = false;

  bool operator==(const BoardChoice&) const = default;
};

// Longer values are not what the program writes: the settings read as damaged.
inline constexpr std::size_t kMaxBoardAddressBytes = 512;
inline constexpr std::size_t kMaxBoardNameBytes = 128;

struct PlayerSettings {
  bool sound = true;
  bool music = true;
  int zoom = 1;  // 1 to 4
  bool full_screen = false;
  BoardChoice board;
  std::string score_name;  // the name last typed into the high-score table

  bool operator==(const PlayerSettings&) const = default;
};

inline constexpr int kLargestZoom = 4;

PlayerSettings LoadPlayerSettings();
void SavePlayerSettings(const PlayerSettings& settings);

}  // namespace zumbra::app
