#include "web/api/web_host.h"

#include <algorithm>
#include <cstring>

namespace zumbra::web {
namespace {

template <std::size_t N>
void CopyText(char (&to)[N], std::string_view text) {
  const std::size_t n = std::min(text.size(), N - 1);
  std::memcpy(to, text.data(), n);
  to[n] = '\0';
}

}  // namespace

void WebHost::Queue(HostCall call, std::int32_t argument) {
  // A full queue keeps the newest state call by overwriting the last slot: losing a sound is
  // better than losing the game-over message that always comes last.
  if (count_ == kCapacity) --count_;
  calls_[count_++] = {call, argument};
}

void WebHost::QueueError(std::string_view text) {
  CopyText(error_, text);
  Queue(HostCall::ShowError);
}

void WebHost::ShowCanIcons(std::int16_t count) {
  Queue(HostCall::ShowCanIcons, count);
}

void WebHost::SetTimerEnabled(bool enabled) {
  timer_enabled_ = enabled;
  Queue(HostCall::SetTimerEnabled, enabled ? 1 : 0);
}

void WebHost::SetPauseChecked(bool checked) {
  pause_checked_ = checked;
  Queue(HostCall::SetPauseChecked, checked ? 1 : 0);
}

void WebHost::SetScoreCaption(std::string_view caption) {
  CopyText(caption_, caption);
}

void WebHost::PlayfieldChanged(std::span<const game::PlayfieldRect> changed) {
  for (const game::PlayfieldRect& r : changed) {
    if (changed_count_ == kRectCapacity) {
      whole_changed_ = true;
      return;
    }
    changed_[changed_count_++] = r;
  }
}

void WebHost::ShowGameOverMessage(std::string_view text) {
  CopyText(message_, text);
  Queue(HostCall::ShowGameOverMessage);
}

void WebHost::ConfineCursor() {
  if (!Watching()) Queue(HostCall::ConfineCursor);
}

void WebHost::CheckHighScore(game::World& world) {
  if (Watching()) return;  // a watched game is not the watcher's score
  Queue(HostCall::CheckHighScore, check_.Qualifies(world.Score) ? 1 : 0);
}

}  // namespace zumbra::web
