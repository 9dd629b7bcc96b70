#pragma once
// The one game driver of the window, zumbra-sim and the web page: a shell maps its events to
// these calls and draws. It passes each input to the game, records it with the tick it
// preceded while a game is being recorded, and plays a replay back in place of the player.

#include <cstdint>
#include <string_view>

#include "game/game.h"
#include "game/game_host.h"
#include "game/random.h"
#include "game/replay.h"
#include "game/replay_recorder.h"

namespace zumbra::game {

// Told of each recorded game once it ends (game over, New Game, or the shell closing).
class RecordingSink {
 public:
  virtual ~RecordingSink() = default;
  // complete is false when the game outgrew the recorder and the replay lacks its end.
  virtual void GameRecorded(const Replay& replay, bool complete) = 0;
};

// How watching a replay went: still playing, every check matched, or the first tick at
// which the world differed from the recording.
struct WatchVerdict {
  enum class Outcome { None, Watching, Matched, Diverged };
  Outcome outcome = Outcome::None;
  std::int32_t tick = 0;
};

class GameDriver {
 public:
  GameDriver(Game& game, GameHost& host, Random& random);

  // Records every game from its NewGame on; both may be null to record nothing.
  void SetRecorder(ReplayRecorder* recorder, RecordingSink* sink);

  // The player's input. While watching, the player's game keys are taken but do nothing.
  bool KeyDown(std::uint16_t key);
  void KeyUp();
  // Returns how far the cursor must be pushed back horizontally.
  std::int16_t MouseMove(std::int16_t x);
  void MouseDown();
  void Pause();
  // Ends any recording or watching, then starts a game of the player's own; or of the daily
  // swarm of `daily` (YYYY-MM-DD) when the caller has set the generator to that day's state.
  void NewGame(std::string_view daily = {});
  // One period of the game timer.
  void Tick();
  // Tick for the window and the page: also raises Exception, with the text the player sees,
  // when this tick ends a watched replay whose world went another way than its recording.
  void TickAndReportDivergence();
  // Ends the recording of a game still running, as when the window closes.
  void EndRecording();

  // Starts playing `replay` in place of the player. Raises ReplayError, changing nothing,
  // when it was recorded on another playfield size.
  void Watch(Replay replay);
  bool Watching() const { return verdict_.outcome == WatchVerdict::Outcome::Watching; }
  const WatchVerdict& Verdict() const { return verdict_; }
  // The world as the watched game left it when watching stopped: for a game the recording
  // ended by New Game, still running, as it was recorded, before the driver stopped it.
  const World& WatchedWorld() const { return watched_world_; }

  // A game of the player's own is being recorded.
  bool Recording() const { return recorder_ != nullptr && recorder_->Active(); }

  // Ticks run since the last NewGame.
  std::int32_t TickCount() const { return tick_; }

 private:
  void Record(ReplayVerb verb, std::int32_t arg = 0);
  void FinishRecording();
  void WatchedTick();
  void ApplyWatchedInputs(std::int32_t tick);
  void CompareEnd();
  void StopWatching(WatchVerdict::Outcome outcome, std::int32_t tick);

  Game& game_;
  GameHost& host_;
  Random& random_;
  ReplayRecorder* recorder_ = nullptr;
  RecordingSink* sink_ = nullptr;
  std::int32_t tick_ = 0;

  Replay watched_;
  std::size_t next_event_ = 0;
  std::size_t next_check_ = 0;
  WatchVerdict verdict_;
  World watched_world_;
};

}  // namespace zumbra::game
