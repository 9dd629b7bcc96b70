#pragma once
// Who the player is on each score board: the id and token a board gave at the first sending,
// kept per board address in the user's data folder (`board-player`, mode 0600, as the token
// is the player's password there). One line a board: "ADDRESS<TAB>ID<TAB>TOKEN<TAB>NAME".

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zumbra::app {

inline constexpr char kBoardPlayerFile[] = "board-player";
// Larger files are not what the program writes.
inline constexpr std::size_t kMaxBoardPlayerBytes = 65536;

struct BoardPlayer {
  std::int64_t id = 0;
  std::string token;  // 64 hex digits
  std::string name;   // the name the board was last given

  bool operator==(const BoardPlayer&) const = default;
};

using BoardPlayers = std::map<std::string, BoardPlayer>;

// The text of the file; the parse of one, raising EInOutError "board-player: line N: why" for
// a line that is not what the program writes.
std::string BoardPlayersText(const BoardPlayers& players);
BoardPlayers ParseBoardPlayers(std::string_view text);

// The file in `folder`: nothing there reads as no player; anything but a regular file, a file
// over the limit or a damaged one raises EInOutError. Saving makes the file (and the folder)
// with mode 0600 and replaces it whole.
BoardPlayers LoadBoardPlayers(const std::filesystem::path& folder);
void SaveBoardPlayers(const std::filesystem::path& folder, const BoardPlayers& players);

// The user's data folder for the file (see user_folders.h), or the current folder without one.
std::filesystem::path BoardPlayerFolder();

}  // namespace zumbra::app
