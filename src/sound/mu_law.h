#pragma once
// 8-bit mu-law samples: the rendered music is kept in half the memory of 16-bit samples, with
// fine steps near silence and coarse ones only where the music is loud.

#include <array>
#include <cstdint>

namespace zumbra::sound {

constexpr std::uint8_t MuLawFromLinear(std::int16_t sample) {
  constexpr int kBias = 0x84;
  constexpr int kClip = 32635;
  int magnitude = sample < 0 ? -static_cast<int>(sample) : sample;
  const int sign = sample < 0 ? 0x80 : 0;
  if (magnitude > kClip) magnitude = kClip;
  magnitude += kBias;
  int exponent = 7;
  for (int mask = 0x4000; (magnitude & mask) == 0 && exponent > 0; mask >>= 1) --exponent;
  const int mantissa = (magnitude >> (exponent + 3)) & 0x0F;
  return static_cast<std::uint8_t>(~(sign | (exponent << 4) | mantissa));
}

constexpr std::int16_t LinearFromMuLaw(std::uint8_t code) {
  constexpr int kBias = 0x84;
  const int bits = static_cast<std::uint8_t>(~code);
  const int magnitude = ((((bits & 0x0F) << 3) + kBias) << ((bits >> 4) & 0x07)) - kBias;
  return static_cast<std::int16_t>((bits & 0x80) ? -magnitude : magnitude);
}

// Every code's sample, for decoding on the audio thread without arithmetic.
inline constexpr std::array<std::int16_t, 256> kMuLawSamples = [] {
  std::array<std::int16_t, 256> table{};
  for (int code = 0; code < 256; ++code)
    table[code] = LinearFromMuLaw(static_cast<std::uint8_t>(code));
  return table;
}();

}  // namespace zumbra::sound
