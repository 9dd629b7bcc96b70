// The .zrp text: header, the starting world by name, then input and check lines in tick
// order, then the end line.

#include <cinttypes>
#include <cstdio>
#include <type_traits>

#include "game/replay.h"
#include "game/world_fields.h"

namespace zumbra::game {
namespace {

const char* VerbName(ReplayVerb verb) {
  switch (verb) {
    case ReplayVerb::Move:
      return "move";
    case ReplayVerb::Press:
      return "press";
    case ReplayVerb::Key:
      return "key";
    case ReplayVerb::KeyUp:
      return "keyup";
    case ReplayVerb::Pause:
      return "pause";
  }
  return "?";
}

void WriteHex(std::ostream& out, std::uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016" PRIx64, value);
  out << text;
}

void WriteStart(const Replay& replay, std::ostream& out) {
  out << kReplayFormat << ' ' << kReplayVersion << '\n';
  out << "playfield " << replay.width << ' ' << replay.height << '\n';
  out << "random ";
  WriteHex(out, replay.random.state);
  out << ' ';
  WriteHex(out, replay.random.increment);
  out << '\n';
  VisitWorldFields(replay.start, [&out](const char* name, const auto& field) {
    out << "world " << name;
    if constexpr (std::is_array_v<std::remove_reference_t<decltype(field)>>) {
      for (const auto value : field) out << ' ' << static_cast<int>(value);
    } else {
      out << ' ' << static_cast<std::int32_t>(field);
    }
    out << '\n';
  });
}

void WriteEvent(const ReplayEvent& event, std::ostream& out) {
  out << event.tick << ' ' << VerbName(event.verb);
  if (event.verb == ReplayVerb::Move || event.verb == ReplayVerb::Key) out << ' ' << event.arg;
  out << '\n';
}

void WriteCheck(const ReplayCheck& check, std::ostream& out) {
  out << check.tick << " check ";
  WriteHex(out, check.value);
  out << '\n';
}

}  // namespace

void WriteReplay(const Replay& replay, std::ostream& out) {
  WriteStart(replay, out);
  // A check follows every input that preceded its tick and comes before the next tick's.
  auto check = replay.checks.begin();
  for (const ReplayEvent& event : replay.events) {
    for (; check != replay.checks.end() && check->tick < event.tick; ++check) {
      WriteCheck(*check, out);
    }
    WriteEvent(event, out);
  }
  for (; check != replay.checks.end(); ++check) WriteCheck(*check, out);
  out << "end " << replay.final_tick << ' ' << replay.final_score << ' ';
  WriteHex(out, replay.final_check);
  out << '\n';
}

}  // namespace zumbra::game
