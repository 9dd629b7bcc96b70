#pragma once
// Collects one game's replay as it is played, into buffers reserved up front so that neither
// a tick nor an input allocates. A game longer than the buffers or than kMaxReplayTick is
// marked overflowed and is not kept.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "game/replay.h"

namespace zumbra::game {

class ReplayRecorder {
 public:
  // Enough for hours of play at several inputs a tick; no more than a replay may hold.
  static constexpr std::size_t kDefaultMaxEvents = kMaxReplayEvents;
  static constexpr std::size_t kDefaultMaxChecks = kMaxReplayChecks;

  explicit ReplayRecorder(std::size_t max_events = kDefaultMaxEvents,
                          std::size_t max_checks = kDefaultMaxChecks);

  // What came before NewGame, taken before it runs: the generator, the carried fields and the
  // daily swarm's date (empty for a game of the player's own).
  struct Origin {
    std::string_view daily;
    RandomState before_random;
    CarriedFields carried;
  };
  // Starts a new recording from its origin and the world and generator right after NewGame.
  void Start(std::int16_t width, std::int16_t height, const Origin& origin,
             const RandomState& random, const World& start);
  // A move right after another move of the same tick replaces it: only the last can matter.
  void Input(std::int32_t tick, ReplayVerb verb, std::int32_t arg);
  void Check(std::int32_t tick, const World& world);
  void Finish(std::int32_t tick, const World& world);

  bool Active() const { return active_; }
  bool Overflowed() const { return overflowed_; }
  const Replay& Recorded() const { return replay_; }

 private:
  Replay replay_;
  std::size_t max_events_;
  std::size_t max_checks_;
  bool active_ = false;
  bool overflowed_ = false;
};

}  // namespace zumbra::game
