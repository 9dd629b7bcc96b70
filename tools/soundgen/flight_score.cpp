/*
 * Composes a tune and returns it as the bytes of a MIDI file. Sections hold a melody and a chord
 * chart as text; for each one, AddLead turns the melody into notes while AddAccompaniment derives
 * bass, plucks, drums and, in the song, held strings from the chords. Notes are placed at absolute
 * ticks from the running position `at`, which advances by the bars of the chord chart. The
 * channels are set up at tick 0, and the tracks are encoded together at the end.
 */
#include "flight_score.h"

#include <string>

#include "midi_writer.h"
#include "score_notation.h"

namespace zumbra::soundgen {
namespace {

// A minor, quick and busy: the lead buzzes round its notes in sixteenths (A, C), opens out
// into a singing violin line over held strings (B), and the last bars land on A.
constexpr int kBeatsPerMinute = 168;

// Feel::kSong changes the lead, bass, plucks, strings and cymbal; kEnding plays like kBuzz except
// for its drums.
enum class Feel { kBuzz, kSong, kEnding };

// Both strings must cover the same number of bars. Only the chords are measured to place the next
// section, so a longer melody would run into it.
struct Section {
  Feel feel;
  std::string melody;
  std::string chords;
};

// The last bar fills its sixteen sixteenths when a note without a length takes the one before it:
// 2 + 1 + 1 + 2 + 2 + 4 + 4.
const Section kSwarm = {Feel::kBuzz,
                        "a5 g#5 a5 b5 c6 b5 a5 g#5 a5 e5 a5 c6 e6 d#6 e6 c6 |"
                        "a5 g#5 a5 b5 c6 d6 e6 f6 e6 d#6 e6 c6 a5 c6 b5 g#5 |"
                        "d6 c#6 d6 e6 f6 e6 d6 c#6 d6 a5 d6 f6 a6 g#6 a6 f6 |"
                        "e6 d#6 e6 f6 e6 d6 c6 b5 g#5 a5 b5 c6 d6 c6 b5 g#5 |"
                        "a5 g#5 a5 b5 c6 b5 a5 g#5 a5 e5 a5 c6 e6 d#6 e6 c6 |"
                        "f6 e6 f6 g6 a6 g6 f6 e6 f6 c6 a5 c6 f6 e6 f6 a6 |"
                        "d6 c#6 d6 f6 a6 g#6 a6 f6 e6 f6 e6 d6 b5 c6 b5 g#5 |"
                        "a5:8 e5:16 a5 c6:8 b5 a5:4 r",
                        "Am | Am | Dm | E7 | Am | F | Dm E | Am"};

const Section kMeadow = {Feel::kSong,
                         "e6:4 g6:8 e6 c6:4 e6 |"
                         "d6:4 b5:8 d6 g6:2 |"
                         "c6:4 e6:8 c6 a5:4 c6 |"
                         "b5:4 g5:8 b5 e6:2 |"
                         "a5:8 c6 f6 a6 g6 f6 e6 d6 |"
                         "e6:8 g6 c7 g6 e6 c6 g5 e5 |"
                         "f5:8 a5 d6 f6 e6 g#6 b6 d7 |"
                         "e7:4 d7:16 c7 b6 a6 g#6 f6 e6 d6 c6 b5 a5 g#5",
                         "C | G | Am | Em | F | C | Dm E7 | E7"};

const Section kChase = {Feel::kBuzz,
                        "d6 c#6 d6 e6 f6 e6 f6 g6 a6 g#6 a6 g6 f6 e6 d6 c#6 |"
                        "d6 a5 d6 a5 f6 a5 d6 a5 d6 c#6 d6 e6 f6 g6 a6 f6 |"
                        "g6 f#6 g6 a6 bb6 a6 g6 f#6 g6 d6 bb5 d6 g6 f#6 g6 bb6 |"
                        "a6 g#6 a6 g6 f6 e6 d6 c#6 e6 c#6 a5 c#6 e6 g6 f6 e6 |"
                        "d6 c#6 d6 e6 f6 e6 f6 g6 a6 g#6 a6 g6 f6 e6 d6 c#6 |"
                        "bb5 a5 bb5 c6 d6 c6 bb5 a5 bb5 f5 bb5 d6 f6 e6 f6 d6 |"
                        "e6 d#6 e6 f#6 g#6 f#6 e6 d#6 e6 b5 g#5 b5 e6 d#6 e6 g#6 |"
                        "b6 a6 g#6 f#6 e6 d6 c6 b5 a5 g#5 f#5 e5 d5 c5 b4 g#4",
                        "Dm | Dm | Gm | A7 | Dm | Bb | E | E7"};

const Section kLanding = {Feel::kEnding, "e6 d#6 e6 d#6 e6 d#6 e6 d#6 e6 c6 a5 e5 a4:4 | a5:1",
                          "Am | Am"};

// Seven sections of eight bars and one of two make 58 bars, or 232 beats: about 83 seconds at 168
// beats a minute.
const Section* const kSong[] = {&kSwarm, &kMeadow, &kSwarm, &kChase,
                                &kSwarm, &kMeadow, &kSwarm, &kLanding};

// General MIDI programs, numbered from 0.
constexpr int kSawLead = 81, kViolin = 40, kPizzicato = 45, kFingerBass = 33, kStrings = 48;
constexpr int kLeadChannel = 0, kPizzChannel = 1, kBassChannel = 2, kPadChannel = 3;
// In General MIDI the tenth channel, 9 when counted from 0, is for percussion, where the key picks
// the drum instead of a pitch.
constexpr int kDrumChannel = 9;
constexpr int kKick = 36, kSnare = 38, kClosedHat = 42, kCrash = 49, kRide = 51;
constexpr int kVolume = 7, kPan = 10, kReverb = 91;

struct Tracks {
  MidiTrack tempo{"Tempo"};
  MidiTrack lead{"Lead"};
  MidiTrack pizzicato{"Pizzicato"};
  MidiTrack bass{"Bass"};
  MidiTrack pad{"Strings"};
  MidiTrack drums{"Drums"};
};

// The key of pitch class `pitch` in the octave starting at `lowest`.
int KeyFrom(int lowest, int pitch) {
  // C++ remainders keep the sign of the left operand, so 12 is added before the second one. For
  // lowest 40 and pitch 9, -31 % 12 is -7, plus 12 is 5, giving key 45. Pitches above 11 fold back
  // too, so a root plus an interval can be passed as it is.
  return lowest + ((pitch - lowest) % 12 + 12) % 12;
}

void SetUpChannel(MidiTrack& track, int channel, int program, int volume, int pan) {
  track.ProgramChange(0, channel, program);
  track.Controller(0, channel, kVolume, volume);
  track.Controller(0, channel, kPan, pan);
  track.Controller(0, channel, kReverb, 48);
}

void AddLead(MidiTrack& lead, const Section& section, int at) {
  const bool song = section.feel == Feel::kSong;
  // Set again for each section, because the violin and the saw lead share this channel.
  lead.ProgramChange(at, kLeadChannel, song ? kViolin : kSawLead);
  lead.Controller(at, kLeadChannel, kVolume, song ? 110 : 78);
  for (const TimedNote& note : ParseMelody(section.melody)) {
    const bool on_beat = note.start % (4 * kSixteenthTicks) == 0;
    // Song notes nearly touch, the others are cut shorter: 120 ticks sound for 114 or 96.
    // Multiplying before dividing keeps the rounding small.
    const int gate = song ? note.length * 19 / 20 : note.length * 4 / 5;
    lead.Note(at + note.start, gate, kLeadChannel, note.key, song ? 96 : (on_beat ? 104 : 84));
  }
}

// Bouncing eighths on root, fifth and octave under the buzz; quarter-note steps through the
// chord under the song.
void AddBass(MidiTrack& bass, const TimedChord& span, Feel feel, int at) {
  const int root = KeyFrom(40, span.chord.root);
  const Chord& chord = span.chord;
  const int drive[] = {0, 0, 7, 0, 12, 0, 7, 0};
  // The second step follows the chord, while the fifth is fixed at 7 semitones. The array is built
  // under either feel, so a chord needs at least two intervals even where the walk is not played.
  const int walk[] = {0, chord.intervals[1], 7, 12};
  const bool song = feel == Feel::kSong;
  const int step = song ? 4 * kSixteenthTicks : 2 * kSixteenthTicks;
  // The pattern starts over with each chord and stops where the chord ends: one of eight
  // sixteenths gets the offsets 0, 0, 7, 0 under the buzz and two quarters under the song.
  for (int i = 0; i * step < span.length; ++i) {
    const int offset = song ? walk[i % 4] : drive[i % 8];
    bass.Note(at + span.start + i * step, step * 4 / 5, kBassChannel, root + offset,
              i % 2 == 0 ? 100 : 82);
  }
}

// Off-beat plucks under the buzz, a rising broken chord under the song.
void AddPizzicato(MidiTrack& pizzicato, const TimedChord& span, Feel feel, int at) {
  const std::vector<int>& intervals = span.chord.intervals;
  const int step = 2 * kSixteenthTicks;
  for (int i = 0; i * step < span.length; ++i) {
    const int start = at + span.start + i * step;
    if (feel == Feel::kSong) {
      const int pitch = span.chord.root + intervals[i % intervals.size()];
      pizzicato.Note(start, kSixteenthTicks, kPizzChannel, KeyFrom(60, pitch), 72);
    } else if (i % 2 == 1) {
      for (int interval : intervals) {
        pizzicato.Note(start, kSixteenthTicks, kPizzChannel,
                       KeyFrom(55, span.chord.root + interval), 68);
      }
    }
  }
}

void AddPad(MidiTrack& pad, const TimedChord& span, int at) {
  for (int interval : span.chord.intervals) {
    // Ends 10 ticks early so that a key shared with the next chord is released before it is struck
    // again.
    pad.Note(at + span.start, span.length - 10, kPadChannel,
             KeyFrom(52, span.chord.root + interval), 58);
  }
}

void AddDrumLine(MidiTrack& drums, int key, const std::string& steps, int at) {
  for (const DrumHit& hit : ParseDrumPattern(steps)) {
    drums.Note(at + hit.start, kSixteenthTicks, kDrumChannel, key, hit.velocity);
  }
}

// One bar of drums: a steady groove, a snare fill closing each section, a crash opening it.
void AddDrumBar(MidiTrack& drums, Feel feel, bool first, bool last, bool final_bar, int at) {
  if (first || final_bar) AddDrumLine(drums, kCrash, "X...............", at);
  if (final_bar) {
    AddDrumLine(drums, kKick, "X...............", at);
    return;
  }
  if (last) {
    AddDrumLine(drums, kKick, "X.......X.......", at);
    AddDrumLine(drums, kSnare, "....X.......XxXx", at);
    // The hi-hat falls silent for the last beat, where the snare plays four sixteenths.
    AddDrumLine(drums, kClosedHat, "x.x.x.x.x.x.....", at);
    return;
  }
  AddDrumLine(drums, kKick, "X.....x.X.x.....", at);
  AddDrumLine(drums, kSnare, "....X.......X..o", at);
  if (feel == Feel::kSong)
    AddDrumLine(drums, kRide, "x.x.x.x.x.x.x.x.", at);
  else
    AddDrumLine(drums, kClosedHat, "x.xox.xox.xox.xo", at);
}

void AddAccompaniment(Tracks& tracks, const Section& section, int at) {
  const std::vector<TimedChord> chart = ParseChordChart(section.chords);
  for (const TimedChord& span : chart) {
    AddBass(tracks.bass, span, section.feel, at);
    AddPizzicato(tracks.pizzicato, span, section.feel, at);
    if (section.feel == Feel::kSong) AddPad(tracks.pad, span, at);
  }
  const int bars = BarCount(chart);
  for (int bar = 0; bar < bars; ++bar) {
    // The ending gets no fill: its last bar takes the final-bar branch instead.
    const bool ending = section.feel == Feel::kEnding;
    AddDrumBar(tracks.drums, section.feel, bar == 0, bar == bars - 1 && !ending,
               ending && bar == bars - 1, at + bar * kBarTicks);
  }
}

}  // namespace

std::vector<std::uint8_t> BeeFlightMidi() {
  Tracks tracks;
  tracks.tempo.TimeSignature(0, 4, 2);
  tracks.tempo.Tempo(0, kBeatsPerMinute);
  SetUpChannel(tracks.lead, kLeadChannel, kSawLead, 78, 64);
  SetUpChannel(tracks.pizzicato, kPizzChannel, kPizzicato, 92, 40);
  SetUpChannel(tracks.bass, kBassChannel, kFingerBass, 112, 64);
  SetUpChannel(tracks.pad, kPadChannel, kStrings, 76, 88);
  SetUpChannel(tracks.drums, kDrumChannel, 0, 96, 64);
  int at = 0;
  for (const Section* section : kSong) {
    AddLead(tracks.lead, *section, at);
    AddAccompaniment(tracks, *section, at);
    at += BarCount(ParseChordChart(section->chords)) * kBarTicks;
  }
  // The tempo track goes first, where a MIDI file of several tracks keeps its tempo and time
  // signature.
  return EncodeMidiFile(
      {tracks.tempo, tracks.lead, tracks.pizzicato, tracks.bass, tracks.pad, tracks.drums});
}

}  // namespace zumbra::soundgen
