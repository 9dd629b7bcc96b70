#pragma once
// Where the window keeps its replays: every recorded game goes to last.zrp and to
// recent/DATE_SCORE.zrp, where the last 20 stay, so no game is lost to a hasty New Game or
// Exit; one that earned a place in the high-score table also to replays/DATE_SCORE.zrp. All
// of it beside zuhigh.dat in the current folder. Writing never stops the game: a failure is
// one line on stderr.

#include <ctime>
#include <optional>
#include <string>

#include "game/game_driver.h"
#include "game/replay.h"

namespace zumbra::app {

inline constexpr char kLastReplayFile[] = "last.zrp";
inline constexpr char kReplayFolder[] = "replays";
inline constexpr char kRecentFolder[] = "recent";
inline constexpr int kRecentGames = 20;

class ReplayFiles : public game::RecordingSink {
 public:
  // The game being recorded has just earned a place in the table.
  void MarkPlaced() { placed_ = true; }

  void GameRecorded(const game::Replay& replay, bool complete) override;

  bool HasLast() const { return last_.has_value(); }
  // Writes the last recorded game to `path`; raises EInOutError.
  void SaveLastAs(const std::string& path) const;

 private:
  std::optional<game::Replay> last_;
  bool placed_ = false;
};

// "replays/2026-12-22_07-58-01_1230.zrp" for a game that ended at `when` (local time).
std::string PlacedReplayPath(std::time_t when, std::int32_t score);

// "recent/2026-12-22_07-58-01_1230.zrp", with "-2", "-3"... before the suffix for a second
// game of that score that ended in the same second.
std::string RecentReplayPath(std::time_t when, std::int32_t score);

// Reads a replay to watch. Raises EInOutError when the file cannot be opened and
// game::ReplayError "NAME: line N: why" when it is damaged, or "NAME: a folder, not a replay
// file" (a pipe, a device) when it is no regular file, which is never waited on.
game::Replay LoadReplayFile(const std::string& path);

}  // namespace zumbra::app
