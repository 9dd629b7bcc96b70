// The .zrp text: header, what came before New Game (version 2), the starting world by name,
// then input and check lines in tick order, then the end line.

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

void WriteRandom(std::ostream& out, const char* word, const RandomState& random) {
  out << word << ' ';
  WriteHex(out, random.state);
  out << ' ';
  WriteHex(out, random.increment);
  out << '\n';
}

// "world Score 0", "carry SprayDY 0 -20 ...": a field's name and its values.
template <typename Field>
void WriteField(std::ostream& out, const char* word, const char* name, const Field& field) {
  out << word << ' ' << name;
  if constexpr (std::is_array_v<Field>) {
    for (const auto value : field) out << ' ' << static_cast<int>(value);
  } else {
    out << ' ' << static_cast<std::int32_t>(field);
  }
  out << '\n';
}

void WriteStart(const Replay& replay, std::ostream& out) {
  out << kReplayFormat << ' ' << replay.version << '\n';
  out << "playfield " << replay.width << ' ' << replay.height << '\n';
  if (replay.version >= 2) {
    if (!replay.daily.empty()) out << "daily " << replay.daily << '\n';
    WriteRandom(out, "before-random", replay.before_random);
    VisitCarriedFields(replay.carried, [&out](const char* name, const auto& field) {
      WriteField(out, "carry", name, field);
    });
  }
  WriteRandom(out, "random", replay.random);
  VisitWorldFields(replay.start, [&out](const char* name, const auto& field) {
    WriteField(out, "world", name, field);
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
