/*
 * Computes two short sounds as lists of samples. The hiss is one noise stream shaped by two
 * band-pass filters and an envelope; the clank adds two strikes of decaying sines and noise into
 * one buffer. Both end by scaling the whole buffer to a set peak, so levels inside a sound matter
 * only relative to each other. The noise starts from a fixed state, so repeated calls give equal
 * results.
 */
#include "effects.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace zumbra::soundgen {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Our own generator, so the noise is the same on every build and every library.
class NoiseSource {
 public:
  // Shifts and exclusive-ors step the state, which is then scaled to lie between -1 and 1;
  // 0x80000000 gives 0.
  double Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<double>(state_) / 2147483648.0 - 1.0;
  }

 private:
  // Must not be 0, which the shifts would keep at 0 for good.
  std::uint32_t state_ = 0x2545F491u;
};

// Two-pole band-pass (constant peak gain) around centre_hz.
class BandPass {
 public:
  BandPass(double centre_hz, double q) {
    const double w = kTwoPi * centre_hz / kEffectSampleRate;
    const double alpha = std::sin(w) / (2.0 * q);
    const double a0 = 1.0 + alpha;
    b0_ = alpha / a0;
    a1_ = -2.0 * std::cos(w) / a0;
    a2_ = (1.0 - alpha) / a0;
  }
  double Process(double x) {
    // There is no x1_ term because its coefficient in this filter is zero.
    const double y = b0_ * x - b0_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
  }

 private:
  double b0_, a1_, a2_;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// Rounds down: 0.05 s is 1102.5 samples and gives 1102.
int SampleCount(double seconds) {
  return static_cast<int>(seconds * kEffectSampleRate);
}

void Normalise(std::vector<double>& samples, double peak) {
  double loudest = 0.0;
  for (double s : samples) loudest = std::max(loudest, std::abs(s));
  // Silence is left as it is, which avoids a division by zero.
  if (loudest > 0.0) {
    for (double& s : samples) s *= peak / loudest;
  }
}

// One strike on the can: inharmonic partials of a thin metal cylinder plus a low thump.
void AddStrike(std::vector<double>& out, double start_s, double strength) {
  struct Partial {
    double ratio, level, decay_s;
  };
  constexpr double kFundamentalHz = 410.0;
  constexpr Partial kPartials[] = {{1.00, 1.00, 0.22}, {1.59, 0.70, 0.16}, {2.37, 0.55, 0.11},
                                   {3.11, 0.35, 0.08}, {4.26, 0.25, 0.06}, {5.51, 0.15, 0.04}};
  NoiseSource noise;
  const int first = SampleCount(start_s);
  // Runs to the end of the buffer and adds, so a later strike sounds over the first one's ring.
  for (int i = first; i < static_cast<int>(out.size()); ++i) {
    const double t = static_cast<double>(i - first) / kEffectSampleRate;
    double ring = 0.0;
    for (const Partial& p : kPartials) {
      ring += p.level * std::exp(-t / p.decay_s) * std::sin(kTwoPi * kFundamentalHz * p.ratio * t);
    }
    const double thump_hz = 70.0 + 60.0 * std::exp(-t / 0.03);
    const double thump = 1.4 * std::exp(-t / 0.07) * std::sin(kTwoPi * thump_hz * t);
    const double knock = t < 0.012 ? noise.Next() * (1.0 - t / 0.012) : 0.0;
    out[i] += strength * (0.5 * ring + thump + 0.6 * knock);
  }
}

}  // namespace

std::vector<double> SprayHiss() {
  constexpr double kLengthS = 0.42, kAttackS = 0.02, kFadeS = 0.22;
  std::vector<double> out(SampleCount(kLengthS));
  NoiseSource noise;
  BandPass body(5200.0, 0.9), fizz(9000.0, 1.4);
  for (int i = 0; i < static_cast<int>(out.size()); ++i) {
    const double t = static_cast<double>(i) / kEffectSampleRate;
    const double onset = std::min(1.0, t / kAttackS);
    // Holds at 1 until 0.20 s, then falls to 0 at 0.42 s. It is squared below, so at 0.31 s it is
    // 0.5 and lets a quarter through.
    const double tail = std::clamp((kLengthS - t) / kFadeS, 0.0, 1.0);
    // The pressure drops a little as the puff goes out.
    const double pressure = 1.0 - 0.3 * t / kLengthS;
    const double n = noise.Next();
    out[i] = onset * tail * tail * pressure * (body.Process(n) + 0.5 * fizz.Process(n));
  }
  Normalise(out, 0.7);
  return out;
}

std::vector<double> CanClank() {
  constexpr double kLengthS = 0.7;
  std::vector<double> out(SampleCount(kLengthS));
  AddStrike(out, 0.0, 1.0);
  AddStrike(out, 0.17, 0.35);
  // Fade the last 50 ms so the ring never ends on a click.
  const int fade = SampleCount(0.05);
  // Counts back from the last sample, which becomes 0.
  for (int i = 0; i < fade; ++i) out[out.size() - 1 - i] *= static_cast<double>(i) / fade;
  Normalise(out, 0.85);
  return out;
}

}  // namespace zumbra::soundgen
