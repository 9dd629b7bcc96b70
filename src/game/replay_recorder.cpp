/*
 * Gathers one game into a single Replay between Start and Finish; while inactive, Input, Check and
 * Finish return without effect. Start resets the same buffers, so one recorder can serve game
 * after game. Overflow drops the new entry but leaves recording active, so Overflowed has to be
 * read before a recording is kept.
 */
#include "game/replay_recorder.h"

#include "game/world_check.h"

namespace zumbra::game {

ReplayRecorder::ReplayRecorder(std::size_t max_events, std::size_t max_checks)
    : max_events_(max_events), max_checks_(max_checks) {
  replay_.events.reserve(max_events_);
  replay_.checks.reserve(max_checks_);
}

void ReplayRecorder::Start(std::int16_t width, std::int16_t height, const Origin& origin,
                           const RandomState& random, const World& start) {
  replay_.version = kReplayVersion;
  replay_.width = width;
  replay_.height = height;
  replay_.daily = origin.daily;
  replay_.before_random = origin.before_random;
  replay_.carried = origin.carried;
  replay_.random = random;
  replay_.start = start;
  replay_.events.clear();  // keeps the reserved capacity
  replay_.checks.clear();
  replay_.final_tick = 0;
  replay_.final_score = 0;
  replay_.final_check = 0;
  active_ = true;
  overflowed_ = false;
}

void ReplayRecorder::Input(std::int32_t tick, ReplayVerb verb, std::int32_t arg) {
  if (!active_) return;
  auto& events = replay_.events;
  // Moves at tick 7 with arg 100, then 120, leave one event holding 120; a press between them
  // keeps both.
  if (verb == ReplayVerb::Move && !events.empty() && events.back().verb == ReplayVerb::Move &&
      events.back().tick == tick) {
    events.back().arg = arg;
    return;
  }
  // Tested after the merge above, so a repeated move still lands in a full list. Stopping at
  // max_events_ also keeps push_back within the reserved capacity.
  if (events.size() == max_events_ || tick > kMaxReplayTick) {
    overflowed_ = true;
    return;
  }
  events.push_back({tick, verb, arg});
}

void ReplayRecorder::Check(std::int32_t tick, const World& world) {
  if (!active_) return;
  if (replay_.checks.size() == max_checks_ || tick > kMaxReplayTick) {
    overflowed_ = true;
    return;
  }
  replay_.checks.push_back({tick, WorldCheck(world)});
}

void ReplayRecorder::Finish(std::int32_t tick, const World& world) {
  if (!active_) return;
  // A game longer than a replay may be is played on but not kept.
  if (tick > kMaxReplayTick) overflowed_ = true;
  replay_.final_tick = tick;
  replay_.final_score = world.Score;
  replay_.final_check = WorldCheck(world);
  active_ = false;
}

}  // namespace zumbra::game
