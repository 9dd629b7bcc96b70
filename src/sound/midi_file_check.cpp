/*
 * Checks a MIDI file's structure without playing it: the header first, then chunk after chunk
 * until the promised number of tracks has been found. Each track body gets a Reader of its own,
 * bounded by the chunk's length, so its events cannot run into the next chunk. The first missing
 * or invalid byte makes the whole check fail.
 */
#include "sound/midi_file_check.h"

#include <cstring>
#include <optional>

namespace zumbra::sound {
namespace {

// Reads through bytes; every read reports whether the bytes were there.
class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::optional<std::uint32_t> BigEndian(int bytes) {
    // pos_ never passes size_, so the subtraction cannot wrap; a failed read leaves pos_ where it
    // was.
    if (size_ - pos_ < static_cast<std::size_t>(bytes)) return std::nullopt;
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = value << 8 | data_[pos_++];
    return value;
  }
  std::optional<std::uint32_t> VariableLength() {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      const auto byte = BigEndian(1);
      if (!byte) return std::nullopt;
      // Seven bits per byte, high bit set while more follow: 0x81 0x48 gives 1 * 128 + 72 = 200.
      value = value << 7 | (*byte & 0x7F);
      if ((*byte & 0x80) == 0) return value;
    }
    return std::nullopt;  // longer than the four bytes allowed
  }
  bool Skip(std::uint32_t count) {
    if (size_ - pos_ < count) return false;
    pos_ += count;
    return true;
  }
  bool Tag(const char* tag) {
    if (size_ - pos_ < 4 || std::memcmp(data_ + pos_, tag, 4) != 0) return false;
    pos_ += 4;
    return true;
  }
  const std::uint8_t* Here() const { return data_ + pos_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

int DataBytesOf(std::uint8_t status) {
  switch (status & 0xF0) {
    case 0xC0:
    case 0xD0:
      return 1;
    default:
      return 2;
  }
}

// One event after its delta time; status carries running status between events.
bool ReadEvent(Reader& track, std::uint8_t& status, bool& ended) {
  auto first = track.BigEndian(1);
  if (!first) return false;
  if (*first == 0xFF) {  // meta event
    const auto type = track.BigEndian(1);
    const auto length = track.VariableLength();
    if (!type || !length) return false;
    ended = *type == 0x2F;
    return track.Skip(*length);
  }
  if (*first == 0xF0 || *first == 0xF7) {  // system exclusive
    const auto length = track.VariableLength();
    return length && track.Skip(*length);
  }
  int data_bytes = 0;
  if (*first & 0x80) {
    // Of the bytes from 0xF0 up, only the three handled above may stand in a track.
    if (*first > 0xEF) return false;
    status = static_cast<std::uint8_t>(*first);
    data_bytes = DataBytesOf(status);
  } else {
    if (status == 0) return false;  // data with no status to run on
    // The byte already read was the first data byte, so a running 0x90 needs one more and a
    // running 0xC0 none.
    data_bytes = DataBytesOf(status) - 1;
  }
  for (int i = 0; i < data_bytes; ++i) {
    const auto data = track.BigEndian(1);
    if (!data || (*data & 0x80)) return false;
  }
  return true;
}

bool IsWellFormedTrack(Reader track) {
  // Zero means no status yet, so running status cannot carry over from another track.
  std::uint8_t status = 0;
  bool ended = false;
  while (!ended) {
    if (!track.VariableLength() || !ReadEvent(track, status, ended)) return false;
  }
  return true;
}

}  // namespace

bool IsWellFormedMidiFile(const std::vector<std::uint8_t>& bytes) {
  Reader file(bytes.data(), bytes.size());
  if (!file.Tag("MThd")) return false;
  const auto header_length = file.BigEndian(4);
  const auto format = file.BigEndian(2);
  const auto tracks = file.BigEndian(2);
  const auto division = file.BigEndian(2);
  // The length is tested before 6 is subtracted, so that cannot wrap; a longer header's extra
  // bytes are skipped.
  if (!header_length || *header_length < 6 || !format || *format > 2 || !tracks || *tracks == 0 ||
      !division || *division == 0 || !file.Skip(*header_length - 6)) {
    return false;
  }
  // Only track chunks count; if the file ends before enough are found, the reads below fail. Bytes
  // after the last track are not looked at.
  for (std::uint32_t found = 0; found < *tracks;) {
    const bool is_track = file.Tag("MTrk");
    if (!is_track && !file.Skip(4)) return false;  // chunks of other kinds are passed over
    const auto length = file.BigEndian(4);
    if (!length) return false;
    const std::uint8_t* body = file.Here();
    if (!file.Skip(*length)) return false;
    if (is_track) {
      if (!IsWellFormedTrack(Reader(body, *length))) return false;
      ++found;
    }
  }
  return true;
}

}  // namespace zumbra::sound
