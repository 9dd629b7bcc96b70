/*
 * Builds a WAV file in memory and writes byte buffers to disk. EncodeWav lays down 44 header bytes
 * field by field, lowest byte first, then two bytes for each sample. WriteFile knows nothing of
 * the format, so it serves the MIDI output as well.
 */
#include "wav_writer.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

namespace zumbra::soundgen {
namespace {

void PutLittleEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void PutTag(std::vector<std::uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}

std::int16_t ToPcm16(double sample) {
  // Clipping has to come before the cast, since larger values do not fit 16 bits. Scaling by 32767
  // keeps both ends in range, -1 becoming -32767.
  const double clipped = std::clamp(sample, -1.0, 1.0);
  return static_cast<std::int16_t>(std::lround(clipped * 32767.0));
}

}  // namespace

std::vector<std::uint8_t> EncodeWav(const std::vector<double>& samples, int sample_rate) {
  constexpr int kBytesPerSample = 2;
  const auto data_size = static_cast<std::uint32_t>(samples.size() * kBytesPerSample);
  std::vector<std::uint8_t> out;
  out.reserve(44 + data_size);
  PutTag(out, "RIFF");
  // Counts what follows this field: the 44 header bytes less the 8 of tag and size, plus the
  // samples.
  PutLittleEndian(out, 36 + data_size, 4);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  PutLittleEndian(out, 16, 4);  // size of the PCM format block
  PutLittleEndian(out, 1, 2);   // PCM
  PutLittleEndian(out, 1, 2);   // mono
  PutLittleEndian(out, static_cast<std::uint32_t>(sample_rate), 4);
  PutLittleEndian(out, static_cast<std::uint32_t>(sample_rate * kBytesPerSample), 4);
  PutLittleEndian(out, kBytesPerSample, 2);
  PutLittleEndian(out, 16, 2);
  PutTag(out, "data");
  PutLittleEndian(out, data_size, 4);
  for (double sample : samples) {
    PutLittleEndian(out, static_cast<std::uint16_t>(ToPcm16(sample)), 2);
  }
  return out;
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  // A failed open leaves the stream in a failed state, so this test covers it too.
  if (!file) throw std::runtime_error("cannot write " + path);
}

}  // namespace zumbra::soundgen
