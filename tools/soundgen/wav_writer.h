#pragma once
// Mono 16-bit PCM WAV files.

#include <cstdint>
#include <string>
#include <vector>

namespace zumbra::soundgen {

// The bytes of a RIFF WAVE file holding the samples (-1..1, clipped) at the given rate.
std::vector<std::uint8_t> EncodeWav(const std::vector<double>& samples, int sample_rate);

// Writes bytes to path; throws std::runtime_error when the file cannot be written.
void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace zumbra::soundgen
