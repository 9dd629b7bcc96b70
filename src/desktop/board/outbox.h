#pragma once
// The replays waiting for the score board: `outbox/` beside last.zrp, one file a game, named
// so that their order is the order they were played in. Only the newest kOutboxGames stay; a
// replay leaves only when the board has answered it accepted or rejected. Writing never stops
// the game: a failure is one line on stderr.

#include <filesystem>
#include <string>
#include <vector>

namespace zumbra::app {

inline constexpr char kOutboxFolder[] = "outbox";
inline constexpr int kOutboxGames = 100;

class Outbox {
 public:
  explicit Outbox(std::filesystem::path folder = kOutboxFolder) : folder_(std::move(folder)) {}

  // Keeps `text` as the newest replay and lets the oldest go beyond kOutboxGames; returns its
  // name, or an empty one when it could not be written.
  std::string Add(const std::string& text);
  // The names of the waiting replays, oldest first.
  std::vector<std::string> Waiting() const;
  // The text of a waiting replay; empty when it is gone or unreadable.
  std::string Text(const std::string& name) const;
  void Remove(const std::string& name);

 private:
  std::string NewName() const;

  std::filesystem::path folder_;
};

}  // namespace zumbra::app
