#pragma once
// Standard MIDI files (format 1) built from timed events.

#include <cstdint>
#include <string>
#include <vector>

namespace zumbra::soundgen {

inline constexpr int kTicksPerQuarter = 480;

// One track of events at absolute tick times; events at the same tick keep the order given,
// except that note-offs go before note-ons so repeated notes are not cut short.
class MidiTrack {
 public:
  explicit MidiTrack(const std::string& name);

  void Tempo(int tick, int beats_per_minute);
  void TimeSignature(int tick, int numerator, int denominator_power);
  void ProgramChange(int tick, int channel, int program);
  void Controller(int tick, int channel, int controller, int value);
  void Note(int tick, int length, int channel, int key, int velocity);

  std::vector<std::uint8_t> Encode() const;

 private:
  struct Event {
    int tick;
    int priority;  // lower first at equal ticks
    int order;
    std::vector<std::uint8_t> bytes;
  };
  void Add(int tick, int priority, std::vector<std::uint8_t> bytes);

  std::vector<Event> events_;
};

// The whole file: a header and the tracks in order.
std::vector<std::uint8_t> EncodeMidiFile(const std::vector<MidiTrack>& tracks);

}  // namespace zumbra::soundgen
