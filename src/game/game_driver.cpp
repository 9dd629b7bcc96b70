#include "game/game_driver.h"

#include <string>
#include <utility>

#include "game/world_check.h"
#include "game/world_fields.h"
#include "support/errors.h"

namespace zumbra::game {

namespace {
bool IsGameKey(std::uint16_t key) {
  return key == VK_SPACE || key == VK_LEFT || key == VK_UP || key == VK_RIGHT;
}
}  // namespace

GameDriver::GameDriver(Game& game, GameHost& host, Random& random)
    : game_(game), host_(host), random_(random) {}

void GameDriver::SetRecorder(ReplayRecorder* recorder, RecordingSink* sink) {
  recorder_ = recorder;
  sink_ = sink;
}

void GameDriver::Record(ReplayVerb verb, std::int32_t arg) {
  if (Recording()) recorder_->Input(tick_ + 1, verb, arg);
}

bool GameDriver::KeyDown(std::uint16_t key) {
  if (Watching()) return IsGameKey(key);
  const bool taken = game_.AppMessage(WM_KEYDOWN, key);
  // A key the game did not take changed nothing.
  if (taken) Record(ReplayVerb::Key, key);
  return taken;
}

void GameDriver::KeyUp() {
  if (Watching()) return;
  game_.FormKeyUp();
  Record(ReplayVerb::KeyUp);
}

std::int16_t GameDriver::MouseMove(std::int16_t x) {
  if (Watching()) return 0;
  const std::int16_t push = game_.imgSpaceMouseMove(x);
  Record(ReplayVerb::Move, x);
  return push;
}

void GameDriver::MouseDown() {
  if (Watching()) return;
  game_.imgSpaceMouseDown();
  Record(ReplayVerb::Press);
}

void GameDriver::Pause() {
  game_.PauseClick();
  // The timer's state is the window's; pausing never changes the world.
  if (!Watching()) Record(ReplayVerb::Pause);
}

void GameDriver::NewGame(std::string_view daily) {
  FinishRecording();
  verdict_ = {};
  tick_ = 0;
  // What New Game starts from, so that a judge can run it again.
  const ReplayRecorder::Origin origin{daily, random_.State(), CarriedFrom(game_.world)};
  game_.NewGame();
  if (recorder_ != nullptr) {
    recorder_->Start(game_.PlayfieldWidth(), game_.PlayfieldHeight(), origin, random_.State(),
                     game_.world);
  }
}

void GameDriver::Tick() {
  if (Watching()) {
    WatchedTick();
    return;
  }
  ++tick_;
  game_.Timer1Timer();
  if (!Recording()) return;
  if (tick_ % kCheckEvery == 0) recorder_->Check(tick_, game_.world);
  if (!game_.world.GameRunning) FinishRecording();
}

void GameDriver::TickAndReportDivergence() {
  const bool watching = Watching();
  Tick();
  if (!watching || Watching() || verdict_.outcome != WatchVerdict::Outcome::Diverged) return;
  throw Exception(
      "This replay does not match the game: the world differs from the recording at tick " +
      std::to_string(verdict_.tick));
}

void GameDriver::EndRecording() {
  FinishRecording();
}

void GameDriver::FinishRecording() {
  if (!Recording()) return;
  recorder_->Finish(tick_, game_.world);
  if (sink_ != nullptr) sink_->GameRecorded(recorder_->Recorded(), !recorder_->Overflowed());
}

void GameDriver::Watch(Replay replay) {
  if (replay.width != game_.PlayfieldWidth() || replay.height != game_.PlayfieldHeight()) {
    throw ReplayError("This replay was recorded on a playfield of " + std::to_string(replay.width) +
                      " x " + std::to_string(replay.height) + " pixels, not " +
                      std::to_string(game_.PlayfieldWidth()) + " x " +
                      std::to_string(game_.PlayfieldHeight()));
  }
  FinishRecording();
  watched_ = std::move(replay);
  next_event_ = 0;
  next_check_ = 0;
  tick_ = 0;
  // Watching starts before NewGame so that the shell already treats the game as watched.
  verdict_ = {WatchVerdict::Outcome::Watching, 0};
  game_.NewGame();
  CopyWorldFields(watched_.start, game_.world);
  random_.Restore(watched_.random);
  if (watched_.final_tick == 0) CompareEnd();
}

void GameDriver::ApplyWatchedInputs(std::int32_t tick) {
  const auto& events = watched_.events;
  for (; next_event_ < events.size() && events[next_event_].tick == tick; ++next_event_) {
    const ReplayEvent& e = events[next_event_];
    switch (e.verb) {
      case ReplayVerb::Move:
        game_.imgSpaceMouseMove(static_cast<std::int16_t>(e.arg));
        break;
      case ReplayVerb::Press:
        game_.imgSpaceMouseDown();
        break;
      case ReplayVerb::Key:
        game_.AppMessage(WM_KEYDOWN, static_cast<std::uint16_t>(e.arg));
        break;
      case ReplayVerb::KeyUp:
        game_.FormKeyUp();
        break;
      // The watcher's own Pause runs the timer; the recorded ones only stopped it.
      case ReplayVerb::Pause:
        break;
    }
  }
}

void GameDriver::WatchedTick() {
  ++tick_;
  ApplyWatchedInputs(tick_);
  game_.Timer1Timer();
  const auto& checks = watched_.checks;
  if (next_check_ < checks.size() && checks[next_check_].tick == tick_) {
    if (checks[next_check_++].value != WorldCheck(game_.world)) {
      StopWatching(WatchVerdict::Outcome::Diverged, tick_);
      return;
    }
  }
  if (tick_ < watched_.final_tick) {
    // A game that ends before its recording did has already gone another way.
    if (!game_.world.GameRunning) StopWatching(WatchVerdict::Outcome::Diverged, tick_);
    return;
  }
  CompareEnd();
}

// The inputs made after the last tick belong to the final world, which the end line holds.
void GameDriver::CompareEnd() {
  ApplyWatchedInputs(tick_ + 1);
  const bool same =
      game_.world.Score == watched_.final_score && WorldCheck(game_.world) == watched_.final_check;
  StopWatching(same ? WatchVerdict::Outcome::Matched : WatchVerdict::Outcome::Diverged, tick_);
}

// A recording that ended by New Game or by closing leaves its game running: stop it.
void GameDriver::StopWatching(WatchVerdict::Outcome outcome, std::int32_t tick) {
  verdict_ = {outcome, tick};
  watched_world_ = game_.world;
  if (!game_.world.GameRunning) return;
  host_.SetTimerEnabled(false);
  game_.world.GameRunning = false;
  if (host_.SoundChecked()) host_.StopEffectSounds();
  if (host_.MusicChecked()) host_.StopMusic();
  host_.FocusNewGame();
}

}  // namespace zumbra::game
