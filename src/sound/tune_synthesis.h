#pragma once
// The tune renderer's side of the rendering (zumbra-tune-renderer, tune_renderer_main.cpp): the
// MIDI tune through the General MIDI synthesiser into mono mu-law samples at the mixer's rate,
// written into the output the game gave it and reported as it goes. The game itself never
// loads the synthesiser (rendered_tune.h).

#include <cstdint>
#include <vector>

#include "sound/audio_output.h"
#include "sound/gm_synth.h"

namespace zumbra::sound::tune {

// The renderer's file descriptors: the samples go into the output, a memory file of exactly
// kLongestSamples bytes, at the offset of their number; after each chunk the number of samples
// written so far goes down the progress pipe as one Progress value. The first value, 0, says
// that the synthesiser took the tune.
inline constexpr int kOutputFd = 3;
inline constexpr int kProgressFd = 1;
using Progress = std::int64_t;

// A tune longer than this is cut off here.
inline constexpr int kLongestMinutes = 10;
inline constexpr long kLongestSamples = kLongestMinutes * 60L * AudioOutput::kSampleRate;
inline constexpr int kChunkSamples = 1 << 16;

// The renderer's exit statuses.
enum Status : int { kRendered = 0, kUsage = 1, kNoFont = 2, kRefused = 3, kBroken = 4 };

// Renders the tune into kOutputFd, reporting on kProgressFd. kRefused when the synthesiser's
// player will not take the tune, kBroken when the output or the pipe fails.
Status Synthesise(const GmSynth& synth, const std::vector<std::uint8_t>& midi);

}  // namespace zumbra::sound::tune
