#include "desktop/files/replay_files.h"

#include <filesystem>
#include <iostream>
#include <sstream>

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

}  // namespace

void ReplayFiles::GameRecorded(const game::Replay& replay, bool complete) {
  const bool placed = placed_;
  placed_ = false;
  if (!complete) {
    std::cerr << "zumbra: replay not kept: the game had more input than a replay holds\n";
    return;
  }
  last_ = replay;
  const std::string text = ReplayText(replay);
  WriteQuietly(kLastReplayFile, text);
  if (!placed) return;
  std::error_code error;
  std::filesystem::create_directories(kReplayFolder, error);
  if (error) {
    std::cerr << "zumbra: replay not kept: cannot create folder " << kReplayFolder << '\n';
    return;
  }
  // Every placed replay has a name of its own, so the save's own clean-up would never meet
  // the temporaries a killed save of another one left here.
  scores::RemoveAllStaleTemporaries(kReplayFolder);
  WriteQuietly(PlacedReplayPath(std::time(nullptr), replay.final_score), text);
}

void ReplayFiles::SaveLastAs(const std::string& path) const {
  if (last_) scores::ReplaceFileContent(path, ReplayText(*last_), scores::SystemFileOps());
}

std::string PlacedReplayPath(std::time_t when, std::int32_t score) {
  std::tm local{};
  localtime_r(&when, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &local);
  return std::string(kReplayFolder) + "/" + stamp + "_" + std::to_string(score) + ".zrp";
}

game::Replay LoadReplayFile(const std::string& path) {
  try {
    return game::ReadReplayFile(path);
  } catch (const game::ReplayError& error) {
    throw game::ReplayError(std::filesystem::path(path).filename().string() + ": " + error.what());
  }
}

}  // namespace zumbra::app
