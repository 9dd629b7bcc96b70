/*
 * Reads an input script line by line into events, each line checked against a table of verbs and
 * the tick of the event before it. The first bad line ends the parse with an exception, so a
 * caller gets the whole script or nothing.
 */
#include "input_script.h"

#include <sstream>
#include <string>

namespace zumbra::sim {

namespace {

// The range counts only when takes_arg is set.
struct Verb {
  const char* name;
  InputEvent::Kind kind;
  bool takes_arg;
  std::int32_t min, max;
};
constexpr Verb kVerbs[] = {
    {"move", InputEvent::Kind::Move, true, -32768, 32767},
    {"press", InputEvent::Kind::Press, false, 0, 0},
    {"key", InputEvent::Kind::Key, true, 0, 65535},
    {"keyup", InputEvent::Kind::KeyUp, false, 0, 0},
    {"pause", InputEvent::Kind::Pause, false, 0, 0},
    {"newgame", InputEvent::Kind::NewGame, false, 0, 0},
};

[[noreturn]] void Refuse(int line, const std::string& why) {
  throw InputError("line " + std::to_string(line) + ": " + why);
}

InputEvent ParseLine(const std::string& text, int line, std::int64_t previous_tick) {
  std::istringstream words(text);
  InputEvent event;
  std::string verb;
  if (!(words >> event.tick)) Refuse(line, "expected a tick number first");
  if (event.tick < 1) Refuse(line, "ticks count from 1");
  if (event.tick < previous_tick) Refuse(line, "ticks may not go backwards");
  if (!(words >> verb)) Refuse(line, "expected an event after the tick");
  const Verb* found = nullptr;
  for (const Verb& v : kVerbs) {
    if (verb == v.name) found = &v;
  }
  if (!found) Refuse(line, "unknown event \"" + verb + "\"");
  event.kind = found->kind;
  if (found->takes_arg) {
    // Read as 64 bits so that 5000000000 is refused by the range check instead of being cut down
    // to 32 bits.
    std::int64_t arg = 0;
    if (!(words >> arg)) Refuse(line, verb + " needs a number");
    if (arg < found->min || arg > found->max) Refuse(line, "number out of range");
    event.arg = static_cast<std::int32_t>(arg);
  }
  std::string extra;
  // Also catches a number with a tail: "32x" is read as 32 and leaves "x" here.
  if (words >> extra) Refuse(line, "unexpected \"" + extra + "\"");
  return event;
}

}  // namespace

std::vector<InputEvent> ParseInput(std::istream& in) {
  std::vector<InputEvent> events;
  std::string text;
  int line = 0;
  while (std::getline(in, text)) {
    ++line;
    // Removes the carriage return of a CRLF file, so a line holding nothing else counts as blank.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos || text[first] == '#') continue;
    // Events may share a tick, and they keep the order of their lines.
    events.push_back(ParseLine(text, line, events.empty() ? 1 : events.back().tick));
  }
  return events;
}

}  // namespace zumbra::sim
