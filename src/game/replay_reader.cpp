// Reads a .zrp file strictly: every header line in its place, every world field once and in
// order with values in range, input and check lines in tick order, one end line last. Blank
// lines and lines starting with '#' are skipped.

#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "game/replay.h"
#include "game/world_fields.h"

namespace zumbra::game {
namespace {

constexpr std::int64_t kMaxTick = std::numeric_limits<std::int32_t>::max();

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

// One line split into words, with its number for messages.
class Line {
 public:
  Line(int number, std::string_view text) : number_(number) {
    std::size_t at = 0;
    while (true) {
      at = text.find_first_not_of(" \t", at);
      if (at == std::string_view::npos) break;
      const std::size_t end = std::min(text.find_first_of(" \t", at), text.size());
      words_.push_back(text.substr(at, end - at));
      at = end;
    }
  }
  int Number() const { return number_; }
  std::size_t Size() const { return words_.size(); }
  std::string Word(std::size_t i) const { return i < Size() ? std::string(words_[i]) : ""; }

  [[noreturn]] void Refuse(const std::string& why) const {
    throw ReplayError("line " + std::to_string(number_) + ": " + why);
  }
  std::int64_t Integer(std::size_t i, std::int64_t min, std::int64_t max,
                       const std::string& what) const {
    std::int64_t value = 0;
    const std::string_view word = i < Size() ? words_[i] : std::string_view();
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (word.empty() || error != std::errc() || end != word.data() + word.size() || value < min ||
        value > max) {
      Refuse(what + " needs a number from " + std::to_string(min) + " to " + std::to_string(max));
    }
    return value;
  }
  std::uint64_t Hex(std::size_t i, const std::string& what) const {
    std::uint64_t value = 0;
    const std::string_view word = i < Size() ? words_[i] : std::string_view();
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, 16);
    if (word.size() != 16 || error != std::errc() || end != word.data() + word.size()) {
      Refuse(what + " needs 16 hexadecimal digits");
    }
    return value;
  }

 private:
  int number_;
  std::vector<std::string_view> words_;
};

// Hands out the lines that matter, skipping blank ones and comments.
class LineSource {
 public:
  explicit LineSource(std::istream& in) : in_(in) {}
  bool Next() {
    while (std::getline(in_, text_)) {
      ++number_;
      if (!text_.empty() && text_.back() == '\r') text_.pop_back();
      const auto first = text_.find_first_not_of(" \t");
      if (first != std::string::npos && text_[first] != '#') return true;
    }
    ++number_;
    return false;
  }
  Line Current() const { return Line(number_, text_); }
  Line Required(const std::string& what) {
    if (!Next()) Current().Refuse("the file ends before " + what);
    return Current();
  }

 private:
  std::istream& in_;
  std::string text_;
  int number_ = 0;
};

void ReadHeader(LineSource& lines, Replay& replay) {
  const std::string header = std::string(kReplayFormat) + " " + std::to_string(kReplayVersion);
  Line line = lines.Required("its first line");
  if (line.Number() != 1 || line.Word(0) != kReplayFormat || line.Size() != 2) {
    line.Refuse("not a replay file (expected \"" + header + "\")");
  }
  if (line.Word(1) != std::to_string(kReplayVersion)) {
    line.Refuse("unknown replay version \"" + line.Word(1) + "\" (this program plays " +
                std::to_string(kReplayVersion) + ")");
  }
  line = lines.Required("the playfield line");
  if (line.Word(0) != "playfield" || line.Size() != 3) line.Refuse("expected \"playfield W H\"");
  replay.width = static_cast<std::int16_t>(line.Integer(1, 41, 4096, "the playfield width"));
  replay.height = static_cast<std::int16_t>(line.Integer(2, 100, 4096, "the playfield height"));
  line = lines.Required("the random line");
  if (line.Word(0) != "random" || line.Size() != 3) {
    line.Refuse("expected \"random STATE INCREMENT\"");
  }
  replay.random.state = line.Hex(1, "the random state");
  replay.random.increment = line.Hex(2, "the random increment");
  if ((replay.random.increment & 1u) == 0) line.Refuse("the random increment must be odd");
}

template <typename T>
T FieldValue(const Line& line, std::size_t i, const std::string& name) {
  if constexpr (std::is_same_v<T, bool>) {
    return line.Integer(i, 0, 1, name) != 0;
  } else {
    return static_cast<T>(
        line.Integer(i, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), name));
  }
}

void ReadWorld(LineSource& lines, World& world) {
  VisitWorldFields(world, [&lines](const char* name, auto& field) {
    const Line line = lines.Required(std::string("world ") + name);
    if (line.Word(0) != "world" || line.Word(1) != name) {
      line.Refuse(std::string("expected \"world ") + name + " ...\"");
    }
    using Field = std::remove_reference_t<decltype(field)>;
    if constexpr (std::is_array_v<Field>) {
      constexpr std::size_t count = std::extent_v<Field>;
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
  });
}

const Verb* FindVerb(const std::string& name) {
  for (const Verb& v : kVerbs) {
    if (name == v.name) return &v;
  }
  return nullptr;
}

// Ticks never go back; an input of a tick comes before that tick's check, never after it.
struct Order {
  std::int64_t last_input = 0;
  std::int64_t last_check = 0;
};

void ReadEnd(const Line& line, const Order& order, Replay& replay) {
  if (line.Size() != 4) line.Refuse("expected \"end TICK SCORE CHECK\"");
  replay.final_tick = static_cast<std::int32_t>(line.Integer(1, 0, kMaxTick, "the final tick"));
  if (replay.final_tick < order.last_check || replay.final_tick + 1 < order.last_input) {
    line.Refuse("ticks out of order");
  }
  replay.final_score = FieldValue<std::int32_t>(line, 2, "the final score");
  replay.final_check = line.Hex(3, "the final check");
}

void ReadBodyLine(const Line& line, Order& order, Replay& replay) {
  const std::int64_t tick = line.Integer(0, 1, kMaxTick, "a tick");
  const std::string word = line.Word(1);
  if (word == "check") {
    if (tick < order.last_input || tick <= order.last_check) line.Refuse("ticks out of order");
    if (line.Size() != 3) line.Refuse("expected \"TICK check VALUE\"");
    replay.checks.push_back({static_cast<std::int32_t>(tick), line.Hex(2, "a check")});
    order.last_check = tick;
    return;
  }
  const Verb* verb = FindVerb(word);
  if (verb == nullptr) line.Refuse("unknown event \"" + word + "\"");
  if (tick < order.last_input || tick <= order.last_check) line.Refuse("ticks out of order");
  const std::size_t words = verb->takes_arg ? 3 : 2;
  if (line.Size() != words)
    line.Refuse("expected \"TICK " + word + (verb->takes_arg ? " N\"" : "\""));
  ReplayEvent event{static_cast<std::int32_t>(tick), verb->verb, 0};
  if (verb->takes_arg)
    event.arg = static_cast<std::int32_t>(line.Integer(2, verb->min, verb->max, word));
  replay.events.push_back(event);
  order.last_input = tick;
}

}  // namespace

Replay ReadReplay(std::istream& in) {
  Replay replay;
  LineSource lines(in);
  ReadHeader(lines, replay);
  ReadWorld(lines, replay.start);
  Order order;
  while (true) {
    const Line line = lines.Required("its end line");
    if (line.Word(0) == "end") {
      ReadEnd(line, order, replay);
      break;
    }
    ReadBodyLine(line, order, replay);
  }
  if (lines.Next()) lines.Current().Refuse("nothing may follow the end line");
  return replay;
}

}  // namespace zumbra::game
