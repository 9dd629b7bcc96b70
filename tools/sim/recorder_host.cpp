/*
 * Turns the calls the game makes on its host into JSON events stamped with the current tick, while
 * the timer and pause setters also update the flags that steer a run.
 */
#include "recorder_host.h"

#include "game/world.h"

namespace zumbra::sim {

// The returned reference points into events_, so add the arguments before another call is
// recorded.
nlohmann::ordered_json& RecorderHost::Record(const char* call) {
  events_.push_back({{"tick", tick}, {"call", call}});
  return events_.back();
}

void RecorderHost::ShowCanIcons(std::int16_t count) {
  Record("UpdateCanIcons")["shown"] = count;
}

void RecorderHost::SetTimerEnabled(bool enabled) {
  timer_enabled = enabled;
  Record("SetTimer1Enabled")["enabled"] = enabled;
}

void RecorderHost::SetPauseChecked(bool checked) {
  pause_checked = checked;
  Record("SetPauseChecked")["checked"] = checked;
}

void RecorderHost::SetScoreCaption(std::string_view caption) {
  // The stored caption starts as "Score: 0", so a first caption with that text leaves no event.
  if (caption == score_caption_) return;
  score_caption_ = caption;
  Record("SetScoreCaption")["caption"] = score_caption_;
}

void RecorderHost::ShowGameOverMessage(std::string_view text) {
  Record("ShowGameOverMessage")["text"] = std::string(text);
}

void RecorderHost::CheckHighScore(game::World& world) {
  Record("CheckHighScore")["score"] = world.Score;
}

}  // namespace zumbra::sim
