/*
 * Gathers MIDI events in any time order and turns them into the bytes of a file. Each event method
 * builds a finished message and hands it to Add, which stores it with its absolute tick, a
 * priority and its insertion number. Encode sorts a copy by those three and replaces the absolute
 * ticks with the gaps between events. EncodeMidiFile then puts each encoded track in its own chunk
 * behind the header.
 */
#include "midi_writer.h"

#include <algorithm>
#include <stdexcept>

namespace zumbra::soundgen {
namespace {

// Controls come before the notes of the same tick, so those notes already sound with the new
// program and controller values.
constexpr int kMetaPriority = 0, kControlPriority = 1, kNoteOffPriority = 2, kNoteOnPriority = 3;

void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Cuts the value into 7-bit groups, lowest first, then emits them in reverse with the top bit set
// on all but the last byte. 480 is 3 * 128 + 96 and becomes 0x83 0x60. Zero still gives one byte,
// and five groups are enough for 32 bits.
void PutVariableLength(std::vector<std::uint8_t>& out, std::uint32_t value) {
  std::uint8_t groups[5];
  int count = 0;
  do {
    groups[count++] = value & 0x7F;
    value >>= 7;
  } while (value != 0);
  while (count > 1) out.push_back(groups[--count] | 0x80);
  out.push_back(groups[0]);
}

void PutChunk(std::vector<std::uint8_t>& out, const char* tag,
              const std::vector<std::uint8_t>& body) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
  PutBigEndian(out, static_cast<std::uint32_t>(body.size()), 4);
  out.insert(out.end(), body.begin(), body.end());
}

std::uint8_t DataByte(int value) {
  if (value < 0 || value > 127) throw std::out_of_range("MIDI data byte out of range");
  return static_cast<std::uint8_t>(value);
}

std::uint8_t Status(int kind, int channel) {
  if (channel < 0 || channel > 15) throw std::out_of_range("MIDI channel out of range");
  return static_cast<std::uint8_t>(kind | channel);
}

}  // namespace

MidiTrack::MidiTrack(const std::string& name) {
  // The length is written as a single byte, so DataByte rejects a name longer than 127 bytes.
  std::vector<std::uint8_t> meta = {0xFF, 0x03, DataByte(static_cast<int>(name.size()))};
  meta.insert(meta.end(), name.begin(), name.end());
  Add(0, kMetaPriority, meta);
}

void MidiTrack::Tempo(int tick, int beats_per_minute) {
  // MIDI stores tempo as microseconds per quarter note in three bytes: 120 beats per minute gives
  // 500000, or 07 A1 20. The result fits from 4 beats per minute upward; zero must not be passed.
  const std::uint32_t micros = 60'000'000 / beats_per_minute;
  Add(tick, kMetaPriority,
      {0xFF, 0x51, 0x03, static_cast<std::uint8_t>(micros >> 16),
       static_cast<std::uint8_t>(micros >> 8), static_cast<std::uint8_t>(micros)});
}

void MidiTrack::TimeSignature(int tick, int numerator, int denominator_power) {
  // The denominator is given as a power of two, so 6/8 is passed as 6 and 3.
  Add(tick, kMetaPriority,
      {0xFF, 0x58, 0x04, DataByte(numerator), DataByte(denominator_power), 24, 8});
}

void MidiTrack::ProgramChange(int tick, int channel, int program) {
  Add(tick, kControlPriority, {Status(0xC0, channel), DataByte(program)});
}

void MidiTrack::Controller(int tick, int channel, int controller, int value) {
  Add(tick, kControlPriority, {Status(0xB0, channel), DataByte(controller), DataByte(value)});
}

void MidiTrack::Note(int tick, int length, int channel, int key, int velocity) {
  Add(tick, kNoteOnPriority, {Status(0x90, channel), DataByte(key), DataByte(velocity)});
  // The length must be positive: at zero the note-off would sort ahead of its own note-on.
  Add(tick + length, kNoteOffPriority, {Status(0x80, channel), DataByte(key), 0});
}

void MidiTrack::Add(int tick, int priority, std::vector<std::uint8_t> bytes) {
  if (tick < 0) throw std::out_of_range("MIDI event before the start");
  events_.push_back({tick, priority, static_cast<int>(events_.size()), std::move(bytes)});
}

std::vector<std::uint8_t> MidiTrack::Encode() const {
  std::vector<Event> sorted = events_;
  // std::sort is not stable, so the insertion number settles the remaining ties and keeps the
  // output the same from run to run.
  std::sort(sorted.begin(), sorted.end(), [](const Event& a, const Event& b) {
    if (a.tick != b.tick) return a.tick < b.tick;
    if (a.priority != b.priority) return a.priority < b.priority;
    return a.order < b.order;
  });
  std::vector<std::uint8_t> body;
  int now = 0;
  for (const Event& event : sorted) {
    // Sorting, together with Add's refusal of negative ticks, keeps this gap from going below zero
    // before the cast.
    PutVariableLength(body, static_cast<std::uint32_t>(event.tick - now));
    body.insert(body.end(), event.bytes.begin(), event.bytes.end());
    now = event.tick;
  }
  body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});  // end of track
  return body;
}

std::vector<std::uint8_t> EncodeMidiFile(const std::vector<MidiTrack>& tracks) {
  std::vector<std::uint8_t> header;
  PutBigEndian(header, 1, 2);  // format 1: tracks played together
  PutBigEndian(header, static_cast<std::uint32_t>(tracks.size()), 2);
  PutBigEndian(header, kTicksPerQuarter, 2);
  std::vector<std::uint8_t> out;
  PutChunk(out, "MThd", header);
  for (const MidiTrack& track : tracks) PutChunk(out, "MTrk", track.Encode());
  return out;
}

}  // namespace zumbra::soundgen
