/*
 * Turns the text notation into lists of notes, chords and drum hits timed in ticks from the start
 * of the passage. The melody and chord parsers cut the text at "|" and then at whitespace,
 * carrying the start of the bar along. Both read letter and accidental through ReadPitch; ParseKey
 * then takes the rest as an octave, ParseChord as a chord quality. Errors go through Fail, which
 * throws, so a caller gets a complete list or none.
 */
#include "score_notation.h"

#include <cctype>
#include <sstream>
#include <stdexcept>

namespace zumbra::soundgen {
namespace {

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  return parts;
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

[[noreturn]] void Fail(const std::string& what, const std::string& where) {
  throw std::invalid_argument(what + ": \"" + where + "\"");
}

int PitchClass(char letter) {
  static constexpr int kClasses[] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
  // The letter must already be lower case and within a to g, which ReadPitch checks before
  // calling.
  return kClasses[letter - 'a'];
}

// Reads a note letter and accidental from name at pos; returns semitones above the C of its
// octave, so "cb" gives -1 and "b#" 12.
int ReadPitch(const std::string& name, std::size_t& pos, bool lower_case) {
  // An empty name, as in the token ":8", yields the terminating null here and is rejected by the
  // range test below.
  const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(name[pos])));
  if (letter < 'a' || letter > 'g' ||
      (!lower_case && !std::isupper(static_cast<unsigned char>(name[pos])))) {
    Fail("not a note name", name);
  }
  int pitch = PitchClass(letter);
  ++pos;
  if (pos < name.size() && name[pos] == '#') {
    ++pitch;
    // A chord name may end in its flat, as "Bb" does. A melody note needs an octave after it, so a
    // final "b" is left unread and ParseKey reports it as a bad octave.
    ++pos;
  } else if (pos < name.size() && name[pos] == 'b' && (!lower_case || pos + 1 < name.size())) {
    --pitch;
    ++pos;
  }
  return pitch;
}

int ParseLength(const std::string& text, const std::string& token) {
  const bool dotted = !text.empty() && text.back() == '.';
  const std::string digits = dotted ? text.substr(0, text.size() - 1) : text;
  int ticks = 0;
  if (digits == "1")
    ticks = kBarTicks;
  else if (digits == "2")
    ticks = kBarTicks / 2;
  else if (digits == "4")
    ticks = kBarTicks / 4;
  else if (digits == "8")
    ticks = kBarTicks / 8;
  else if (digits == "16")
    ticks = kBarTicks / 16;
  else
    Fail("unknown length", token);
  // Half of each length is a whole number of ticks: "8." gives 240 * 3 / 2 = 360, "16." gives 180.
  return dotted ? ticks * 3 / 2 : ticks;
}

// Returns the MIDI key of a note such as "c#6", or -1 for a rest.
int ParseKey(const std::string& name, const std::string& token) {
  if (name == "r") return -1;
  std::size_t pos = 0;
  const int pitch = ReadPitch(name, pos, true);
  if (pos >= name.size()) Fail("note without octave", token);
  int octave = 0;
  for (; pos < name.size(); ++pos) {
    if (!std::isdigit(static_cast<unsigned char>(name[pos]))) Fail("bad octave", token);
    octave = octave * 10 + (name[pos] - '0');
  }
  // The added octave puts C4 at 60. The octave belongs to the letter, not the sounding pitch, so
  // "cb4" is 59 and "b#4" is 72. The lowest name, "cb0", gives 11, leaving -1 free to mean a rest.
  return (octave + 1) * 12 + pitch;
}

Chord ParseChord(const std::string& name) {
  std::size_t pos = 0;
  // Wraps the pitch into 0 to 11: "Cb" goes from -1 to 11, "B#" from 12 to 0.
  Chord chord{(ReadPitch(name, pos, false) + 12) % 12, {}};
  const std::string quality = name.substr(pos);
  if (quality.empty())
    chord.intervals = {0, 4, 7};
  else if (quality == "m")
    chord.intervals = {0, 3, 7};
  else if (quality == "7")
    chord.intervals = {0, 4, 7, 10};
  else if (quality == "m7")
    chord.intervals = {0, 3, 7, 10};
  else if (quality == "dim")
    chord.intervals = {0, 3, 6};
  else
    Fail("unknown chord", name);
  return chord;
}

}  // namespace

std::vector<TimedNote> ParseMelody(const std::string& text) {
  std::vector<TimedNote> notes;
  // Declared outside the bar loop so that a length carries over bar lines; until one is given,
  // notes are sixteenths.
  int length = kSixteenthTicks;
  int bar_start = 0;
  for (const std::string& bar : Split(text, '|')) {
    int now = bar_start;
    const std::vector<std::string> tokens = Words(bar);
    // Blank bars, such as one before a leading "|", are skipped and take no time; a silent bar is
    // written "r:1".
    if (tokens.empty()) continue;
    for (const std::string& token : tokens) {
      const std::size_t colon = token.find(':');
      if (colon != std::string::npos) length = ParseLength(token.substr(colon + 1), token);
      const int key = ParseKey(token.substr(0, colon), token);
      // A rest adds no note but still moves the time on and can set the length for what follows.
      if (key >= 0) notes.push_back({now, length, key});
      now += length;
    }
    if (now - bar_start != kBarTicks) Fail("bar is not full", bar);
    bar_start = now;
  }
  return notes;
}

std::vector<TimedChord> ParseChordChart(const std::string& text) {
  std::vector<TimedChord> chords;
  int bar_start = 0;
  for (const std::string& bar : Split(text, '|')) {
    const std::vector<std::string> names = Words(bar);
    if (names.empty()) continue;
    // Shares must be whole ticks: three chords get 640 each, while seven fail because 1920 / 7
    // leaves a remainder of 2.
    if (kBarTicks % static_cast<int>(names.size()) != 0) Fail("chords do not share the bar", bar);
    const int share = kBarTicks / static_cast<int>(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
      chords.push_back({bar_start + static_cast<int>(i) * share, share, ParseChord(names[i])});
    }
    bar_start += kBarTicks;
  }
  return chords;
}

std::vector<DrumHit> ParseDrumPattern(const std::string& steps) {
  std::vector<DrumHit> hits;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    // Time comes from the position alone, so character 4 falls on tick 480. Spaces and bar marks
    // would shift later hits and are rejected as unknown steps.
    const int start = static_cast<int>(i) * kSixteenthTicks;
    switch (steps[i]) {
      case 'X':
        hits.push_back({start, 112});
        break;
      case 'x':
        hits.push_back({start, 90});
        break;
      case 'o':
        hits.push_back({start, 60});
        break;
      case '.':
        break;
      default:
        Fail("unknown drum step", steps);
    }
  }
  return hits;
}

int BarCount(const std::vector<TimedChord>& chords) {
  if (chords.empty()) return 0;
  // Relies on the chords being in time order. The shares fill each bar exactly, so the last chord
  // of a parsed chart ends on a bar line.
  return (chords.back().start + chords.back().length) / kBarTicks;
}

}  // namespace zumbra::soundgen
