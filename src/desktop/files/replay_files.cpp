/*
 * Turns a recorded game into text once and writes that same text to the last-game file, to the
 * folder of recent games and, for a game marked as placed, to the folder of placed ones.
 * MarkPlaced has to come before the GameRecorded of the same game, which uses up the mark.
 * Failures of these automatic saves end in a line on stderr, while SaveLastAs and LoadReplayFile
 * let the exception reach their caller.
 */
#include "desktop/files/replay_files.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <utility>
#include <vector>

#include "files/file_replace.h"
#include "files/temporary_files.h"
#include "game/replay_file.h"
#include "support/errors.h"

namespace zumbra::app {
namespace {

std::string ReplayText(const game::Replay& replay) {
  std::ostringstream text;
  game::WriteReplay(replay, text);
  return text.str();
}

// A replay is a convenience: losing one must not disturb the game.
void WriteQuietly(const std::string& path, const std::string& text) {
  try {
    scores::ReplaceFileContent(path, text, scores::SystemFileOps());
  } catch (const std::exception& error) {
    std::cerr << "zumbra: replay not kept: " << error.what() << '\n';
  }
}

std::string Stamp(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &local);
  return stamp;
}

bool MakeFolder(const char* folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // An existing folder is no error, so the error code is tested and not the return value, which is
  // false in that case.
  if (error) std::cerr << "zumbra: replay not kept: cannot create folder " << folder << '\n';
  return !error;
}

// The recent games beyond the newest kRecentGames go, the longest written first; other files
// stay.
void KeepNewestRecent() {
  namespace fs = std::filesystem;
  std::vector<std::pair<fs::file_time_type, fs::path>> games;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(kRecentFolder, error)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file(error) || !name.ends_with(".zrp") || name.starts_with(".")) {
      continue;
    }
    games.emplace_back(entry.last_write_time(error), entry.path());
  }
  if (games.size() <= static_cast<std::size_t>(kRecentGames)) return;
  std::sort(games.begin(), games.end());
  // With 23 games and 20 to keep, i runs over 0, 1 and 2, and the three oldest go.
  for (std::size_t i = 0; i + kRecentGames < games.size(); ++i) {
    fs::remove(games[i].second, error);
  }
}

void KeepRecent(const std::string& text, std::int32_t score) {
  if (!MakeFolder(kRecentFolder)) return;
  scores::RemoveAllStaleTemporaries(kRecentFolder);
  // Written before the trimming, so the new game counts among the ones to keep.
  WriteQuietly(RecentReplayPath(std::time(nullptr), score), text);
  KeepNewestRecent();
}

}  // namespace

void ReplayFiles::GameRecorded(const game::Replay& replay, bool complete) {
  const bool placed = placed_;
  // Cleared before the early return, or the mark of a game too long to keep would pass to the next
  // one.
  placed_ = false;
  if (!complete) {
    std::cerr << "zumbra: replay not kept: the game had more input than a replay holds\n";
    return;
  }
  // Set before any file is written, so SaveLastAs can still save the game elsewhere if the writes
  // below fail.
  last_ = replay;
  const std::string text = ReplayText(replay);
  WriteQuietly(kLastReplayFile, text);
  KeepRecent(text, replay.final_score);
  if (!placed || !MakeFolder(kReplayFolder)) return;
  // Every placed replay has a name of its own, so the save's own clean-up would never meet
  // the temporaries a killed save of another one left here.
  scores::RemoveAllStaleTemporaries(kReplayFolder);
  WriteQuietly(PlacedReplayPath(std::time(nullptr), replay.final_score), text);
}

void ReplayFiles::SaveLastAs(const std::string& path) const {
  if (last_) scores::ReplaceFileContent(path, ReplayText(*last_), scores::SystemFileOps());
}

std::string PlacedReplayPath(std::time_t when, std::int32_t score) {
  return std::string(kReplayFolder) + "/" + Stamp(when) + "_" + std::to_string(score) + ".zrp";
}

std::string RecentReplayPath(std::time_t when, std::int32_t score) {
  const std::string stem =
      std::string(kRecentFolder) + "/" + Stamp(when) + "_" + std::to_string(score);
  std::string path = stem + ".zrp";
  std::error_code error;
  // exists() gives false on an error too, which ends the search; the limit ends it at "-999".
  for (int n = 2; std::filesystem::exists(path, error) && n < 1000; ++n) {
    path = stem + "-" + std::to_string(n) + ".zrp";
  }
  return path;
}

game::Replay LoadReplayFile(const std::string& path) {
  try {
    return game::ReadReplayFile(path);
  } catch (const game::ReplayError& error) {
    throw game::ReplayError(std::filesystem::path(path).filename().string() + ": " + error.what());
  }
}

}  // namespace zumbra::app
