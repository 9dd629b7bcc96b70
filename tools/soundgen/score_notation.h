#pragma once
// A small text notation for the music, so the note data stays readable in the source.
//
// Melody: whitespace-separated notes such as "a5", "c#6" or "bb4" (C4 is middle C), "r" for a
// rest, each optionally followed by a length ":16", ":8", ":4", ":2" or ":1" (a "." after it
// adds half); a length holds for the notes after it until the next one. "|" ends a bar and
// every bar must be full.
// Chord chart: bars separated by "|", each holding one or more chord names ("Am", "E7", "Bb",
// "F#m") that share the bar equally.
// Drum pattern: one character per sixteenth: "X" accent, "x" normal, "o" soft, "." nothing.

#include <string>
#include <vector>

namespace zumbra::soundgen {

inline constexpr int kSixteenthTicks = 120;
inline constexpr int kBarTicks = 16 * kSixteenthTicks;

struct TimedNote {
  int start;   // ticks from the start of the passage
  int length;  // ticks
  int key;     // MIDI key number
};

struct Chord {
  int root;                    // pitch class, C = 0
  std::vector<int> intervals;  // semitones above the root, the root (0) first
};

struct TimedChord {
  int start;
  int length;
  Chord chord;
};

struct DrumHit {
  int start;
  int velocity;
};

// Throws std::invalid_argument naming the bad token or bar.
std::vector<TimedNote> ParseMelody(const std::string& text);
std::vector<TimedChord> ParseChordChart(const std::string& text);
std::vector<DrumHit> ParseDrumPattern(const std::string& steps);

// Length of a parsed chord chart or melody in whole bars.
int BarCount(const std::vector<TimedChord>& chords);

}  // namespace zumbra::soundgen
