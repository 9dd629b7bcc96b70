#pragma once
// A MIDI tune rendered once, ahead of its playing, into mono mu-law samples at the mixer's rate. The
// synthesiser's work is done on a worker thread of its own while the game starts up, so the
// audio thread only copies samples; once the tune is complete the synthesiser is let go.

#include <fluidsynth.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "sound/gm_synth.h"

namespace zumbra::sound {

class RenderedTune {
 public:
  // A tune longer than this is cut off here.
  static constexpr int kLongestMinutes = 10;

  // Loads the MIDI file into the synthesiser's player and starts rendering it; throws
  // EMCIDeviceError with `failure` when the player will not take the file.
  RenderedTune(std::shared_ptr<GmSynth> synth, const std::vector<std::uint8_t>& midi,
               int sample_rate, const std::string& failure);
  ~RenderedTune();
  RenderedTune(const RenderedTune&) = delete;
  RenderedTune& operator=(const RenderedTune&) = delete;

  // Copies up to count samples from sample `from` on; returns how many it copied, fewer while
  // the render has not got that far yet or at the end of the tune. Safe on the audio thread.
  int Read(long from, std::int16_t* out, int count) const;
  // True once every sample is rendered; Length() is then the whole tune's.
  bool Complete() const { return complete_.load(std::memory_order_acquire); }
  long Length() const { return rendered_.load(std::memory_order_acquire); }

 private:
  static constexpr int kChunkSamples = 1 << 16;  // large enough to be mapped on its own

  void RenderAll();
  bool RenderChunk(long start, int& tail_left);

  std::shared_ptr<GmSynth> synth_;
  fluid_player_t* sequence_ = nullptr;
  int sample_rate_;
  // Sized once, so a reader never sees the table move; a chunk is only read below rendered_.
  std::vector<std::unique_ptr<std::uint8_t[]>> chunks_;
  std::atomic<long> rendered_{0};
  std::atomic<bool> complete_{false};
  std::atomic<bool> cancelled_{false};
  std::thread worker_;
};

}  // namespace zumbra::sound
