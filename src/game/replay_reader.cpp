// Reads a .zrp file strictly: every header line in its place, every world field once and in
// order with values the rules can reach, input and check lines in tick order, one end line
// last. Blank lines and lines starting with '#' are skipped after the first line. Nothing a
// file holds is trusted: ticks, counts, lines and the file itself are bounded.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "game/game.h"
#include "game/replay.h"
#include "game/replay_lines.h"
#include "game/world_fields.h"
#include "game/world_ranges.h"

namespace zumbra::game {
namespace {

using Line = ReplayLine;

// One input word of the file: whether a number follows it, and the range that number must keep.
struct Verb {
  const char* name;
  ReplayVerb verb;
  bool takes_arg;
  std::int64_t min, max;
};
constexpr Verb kVerbs[] = {
    {"move", ReplayVerb::Move, true, -32768, 32767}, {"press", ReplayVerb::Press, false, 0, 0},
    {"key", ReplayVerb::Key, true, 0, 65535},        {"keyup", ReplayVerb::KeyUp, false, 0, 0},
    {"pause", ReplayVerb::Pause, false, 0, 0},
};

// Only the keys the game takes are recorded.
bool IsGameKey(std::int64_t code) {
  return code == VK_SPACE || code == VK_LEFT || code == VK_UP || code == VK_RIGHT;
}

// The shortest lines of each kind, "1 press" and "1 check" with its value: a file of a known
// size holds no more of them than this.
constexpr std::uint64_t kShortestInputLine = 8;
// The newline counts: "1 check " takes 8 bytes, the value 16 and the newline 1.
constexpr std::uint64_t kShortestCheckLine = 25;

// The field's own type sets the range, so the cast loses nothing: an int16_t field refuses 40000,
// and a bool takes only 0 or 1.
template <typename T>
T FieldValue(const Line& line, std::size_t i, const std::string& name) {
  if constexpr (std::is_same_v<T, bool>) {
    return line.Integer(i, 0, 1, name) != 0;
  } else {
    return static_cast<T>(
        line.Integer(i, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), name));
  }
}

// One world or carry line: the field's name in its place and its values at the field's width.
template <typename Field>
void ReadField(const Line& line, const char* word, const char* name, Field& field) {
  // The caller names the field it expects next, so a missing, repeated or swapped line is refused
  // here.
  if (line.Word(0) != word || line.Word(1) != name) {
    line.Refuse(std::string("expected \"") + word + " " + name + " ...\"");
  }
  if constexpr (std::is_array_v<Field>) {
    constexpr std::size_t count = std::extent_v<Field>;
    // The two leading words count as well: a table of 61 values needs 63 words, just as many as a
    // ReplayLine stores.
    if (line.Size() != 2 + count) {
      line.Refuse(std::string(name) + " needs " + std::to_string(count) + " values");
    }
    for (std::size_t i = 0; i < count; ++i) {
      field[i] = FieldValue<std::remove_extent_t<Field>>(line, 2 + i, name);
    }
  } else {
    if (line.Size() != 3) line.Refuse(std::string(name) + " needs one value");
    field = FieldValue<Field>(line, 2, name);
  }
}

RandomState ReadRandom(const Line& line, const char* word) {
  if (line.Word(0) != word || line.Size() != 3) {
    line.Refuse(std::string("expected \"") + word + " STATE INCREMENT\"");
  }
  const std::string what = std::string("the ") + word;
  RandomState random{line.Hex(1, what + " state"), line.Hex(2, what + " increment")};
  // Random::Restore would set the low bit silently and continue another sequence than the file
  // states, so an even increment is refused here.
  if ((random.increment & 1u) == 0) line.Refuse(what + " increment must be odd");
  return random;
}

// What came before New Game: the daily line if any, the generator, the carried fields, each
// held to what a program can have left.
void ReadOrigin(ReplayLines& lines, Replay& replay) {
  // The daily line is optional, so this may already be the before-random line; another line is
  // fetched only after a daily one.
  Line line = lines.Required("the before-random line");
  if (line.Word(0) == "daily") {
    if (line.Size() != 2 || !IsReplayDate(line.Word(1)))
      line.Refuse("expected \"daily YYYY-MM-DD\"");
    // Copied before the next Required call, which overwrites the text the word points into.
    replay.daily = std::string(line.Word(1));
    line = lines.Required("the before-random line");
  }
  replay.before_random = ReadRandom(line, "before-random");
  std::vector<int> field_lines;
  VisitCarriedFields(replay.carried, [&](const char* name, auto& field) {
    const Line carry = lines.Required(std::string("carry ") + name);
    ReadField(carry, "carry", name, field);
    // Kept in visiting order, so that a fault found after all fields are read, and given as a
    // field index, can be reported at its own line.
    field_lines.push_back(carry.Number());
  });
  if (const auto fault = FindCarriedFault(replay.carried)) {
    throw ReplayError("line " + std::to_string(field_lines.at(fault->field)) + ": " + fault->where +
                      ": " + fault->why);
  }
}

std::string VersionWord(int version) {
  return std::string(kReplayFormat) + " " + std::to_string(version);
}

void ReadVersion(ReplayLines& lines, Replay& replay) {
  // First skips nothing, so a comment or blank line ahead of the version line is refused.
  if (!lines.First()) lines.Current().Refuse("the file ends before its first line");
  const Line line = lines.Current();
  if (line.Word(0) != kReplayFormat || line.Size() != 2) {
    line.Refuse("not a replay file (expected \"" + VersionWord(kReplayVersion) + "\")");
  }
  for (int v = kOldestReplayVersion; v <= kReplayVersion; ++v) {
    // Compared as text, so "02" is not taken for version 2.
    if (line.Word(1) == std::to_string(v)) replay.version = v;
  }
  // Without a match above, replay.version still holds its default, kReplayVersion, whose text
  // differs from the word as well, so every unknown version ends here.
  if (line.Word(1) != std::to_string(replay.version)) {
    line.Refuse("unknown replay version " + Quoted(line.Word(1)) + " (this program plays " +
                std::to_string(kOldestReplayVersion) + " and " + std::to_string(kReplayVersion) +
                ")");
  }
}

void ReadHeader(ReplayLines& lines, Replay& replay) {
  ReadVersion(lines, replay);
  Line line = lines.Required("the playfield line");
  if (line.Word(0) != "playfield" || line.Size() != 3) line.Refuse("expected \"playfield W H\"");
  replay.width = static_cast<std::int16_t>(line.Integer(1, 41, 4096, "the playfield width"));
  replay.height = static_cast<std::int16_t>(line.Integer(2, 100, 4096, "the playfield height"));
  // In a version 1 file the random line follows the playfield line directly, and the origin fields
  // keep their defaults.
  if (replay.version >= 2) ReadOrigin(lines, replay);
  replay.random = ReadRandom(lines.Required("the random line"), "random");
}

// Each field's line, then the world as a whole against what the rules can reach, its fault
// named at the line of the field.
void ReadWorld(ReplayLines& lines, World& world) {
  std::vector<int> field_lines;
  int running_line = 0;
  VisitWorldFields(world, [&](const char* name, auto& field) {
    const Line line = lines.Required(std::string("world ") + name);
    ReadField(line, "world", name, field);
    field_lines.push_back(line.Number());
    // Remembered by name because the GameRunning test below has no fault index to look up.
    if (std::string_view(name) == "GameRunning") running_line = line.Number();
  });
  if (const auto fault = FindWorldFault(world)) {
    throw ReplayError("line " + std::to_string(field_lines.at(fault->field)) + ": " + fault->where +
                      ": " + fault->why);
  }
  if (!world.GameRunning) {
    throw ReplayError("line " + std::to_string(running_line) +
                      ": GameRunning: 0, but a recording starts with its game running");
  }
}

// Returns null for an unknown word and leaves the refusal to the caller, which has the line
// number.
const Verb* FindVerb(std::string_view name) {
  for (const Verb& v : kVerbs) {
    if (name == v.name) return &v;
  }
  return nullptr;
}

// Ticks never go back; an input of a tick comes before that tick's check, never after it.
struct Order {
  // Zero lies below the smallest tick a body line may carry, 1, so the first input or check passes
  // the order tests.
  std::int64_t last_input = 0;
  std::int64_t last_check = 0;
};

void ReadEnd(const Line& line, const Order& order, Replay& replay) {
  if (line.Size() != 4) line.Refuse("expected \"end TICK SCORE CHECK\"");
  const std::int64_t tick = line.Integer(1, 0, kMaxReplayTick, "the final tick");
  if (tick < order.last_check) {
    line.Refuse("the final tick " + std::to_string(tick) + " comes before the check of tick " +
                std::to_string(order.last_check));
  }
  // An input made after the last tick is recorded as preceding the next one: with a final tick of
  // 500, an input of tick 501 passes and one of 502 is refused.
  if (tick + 1 < order.last_input) {
    line.Refuse("an input of tick " + std::to_string(order.last_input) +
                " comes after the final tick " + std::to_string(tick) +
                " (the input after the last tick carries its number + 1)");
  }
  replay.final_tick = static_cast<std::int32_t>(tick);
  replay.final_score = FieldValue<std::int32_t>(line, 2, "the final score");
  replay.final_check = line.Hex(3, "the final check");
}

void ReadCheck(const Line& line, std::int64_t tick, Order& order, Replay& replay) {
  // A check may share its tick with the inputs before it, but two checks of one tick are refused.
  if (tick < order.last_input || tick <= order.last_check) line.Refuse("ticks out of order");
  if (line.Size() != 3) line.Refuse("expected \"TICK check VALUE\"");
  // Tested before the push, so exactly kMaxReplayChecks checks are still accepted.
  if (replay.checks.size() == kMaxReplayChecks) {
    line.Refuse("more than " + std::to_string(kMaxReplayChecks) + " checks");
  }
  replay.checks.push_back({static_cast<std::int32_t>(tick), line.Hex(2, "a check")});
  order.last_check = tick;
}

void ReadBodyLine(const Line& line, Order& order, Replay& replay) {
  // Read before the event word, so a line that is neither an end line nor starts with a number is
  // refused for its tick.
  const std::int64_t tick = line.Integer(0, 1, kMaxReplayTick, "a tick");
  const std::string_view word = line.Word(1);
  if (word == "check") {
    ReadCheck(line, tick, order, replay);
    return;
  }
  const Verb* verb = FindVerb(word);
  if (verb == nullptr) line.Refuse("unknown event " + Quoted(word));
  // Several inputs may share a tick and keep their file order. Once tick 100 has its check, the
  // next input must carry 101 or more.
  if (tick < order.last_input || tick <= order.last_check) line.Refuse("ticks out of order");
  const std::size_t words = verb->takes_arg ? 3 : 2;
  if (line.Size() != words) {
    line.Refuse("expected \"TICK " + std::string(word) + (verb->takes_arg ? " N\"" : "\""));
  }
  if (replay.events.size() == kMaxReplayEvents) {
    line.Refuse("more than " + std::to_string(kMaxReplayEvents) + " inputs");
  }
  ReplayEvent event{static_cast<std::int32_t>(tick), verb->verb, 0};
  if (verb->takes_arg) {
    event.arg = static_cast<std::int32_t>(line.Integer(2, verb->min, verb->max, verb->name));
  }
  // The verb table admits any 16-bit code, so the narrower choice of keys is made here.
  if (verb->verb == ReplayVerb::Key && !IsGameKey(event.arg)) {
    line.Refuse("key " + std::to_string(event.arg) + " is none the game takes (32, 37, 38, 39)");
  }
  replay.events.push_back(event);
  order.last_input = tick;
}

// The hint affects only allocation: 800 bytes reserve 100 inputs and 32 checks, a hint of 0
// reserves nothing, and a huge one is capped by the replay limits. The tables still grow if the
// hint was too small.
void Reserve(Replay& replay, std::uint64_t size_hint) {
  const std::uint64_t bytes = std::min(size_hint, kMaxReplayFileBytes);
  replay.events.reserve(std::min<std::size_t>(kMaxReplayEvents, bytes / kShortestInputLine));
  replay.checks.reserve(std::min<std::size_t>(kMaxReplayChecks, bytes / kShortestCheckLine));
}

}  // namespace

bool IsReplayDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (const std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  // Relies on the digit test above, so each character adds a value from 0 to 9.
  const auto number = [&](std::size_t at, std::size_t n) {
    int value = 0;
    for (std::size_t i = at; i < at + n; ++i) value = value * 10 + (text[i] - '0');
    return value;
  };
  const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
  constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1]) return false;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // The table gives February 29 days, so only that day depends on the year: 2000-02-29 is accepted
  // and 1900-02-29 is not.
  return month != 2 || day < 29 || leap;
}

// Reads the parts in file order, each taking its lines from the same ReplayLines. The tables are
// reserved only once the header and the starting world are accepted, so a file refused earlier
// costs no such allocation.
Replay ReadReplay(std::istream& in, std::uint64_t size_hint) {
  Replay replay;
  ReplayLines lines(in);
  ReadHeader(lines, replay);
  ReadWorld(lines, replay.start);
  Reserve(replay, size_hint);
  Order order;
  // Ends only at the end line or by an exception, since Required refuses a stream that stops
  // before it.
  while (true) {
    const Line line = lines.Required("its end line");
    if (line.Word(0) == "end") {
      ReadEnd(line, order, replay);
      break;
    }
    ReadBodyLine(line, order, replay);
  }
  // Blank lines and comments may still follow. Looking for another line reads the stream to its
  // end, so the file size limit covers them too.
  if (lines.Next()) lines.Current().Refuse("nothing may follow the end line");
  return replay;
}

}  // namespace zumbra::game
