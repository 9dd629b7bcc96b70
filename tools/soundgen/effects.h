#pragma once
// The two sound effects, synthesised from a handful of parameters.

#include <vector>

namespace zumbra::soundgen {

inline constexpr int kEffectSampleRate = 22050;

// A short hiss of insecticide leaving the nozzle: band-limited noise, quick onset, soft tail.
std::vector<double> SprayHiss();

// The can being stung: a dull thud under a metallic ring, then a smaller bounce.
std::vector<double> CanClank();

}  // namespace zumbra::soundgen
