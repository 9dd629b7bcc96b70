#include "sound/rendered_tune.h"

#include <malloc.h>

#include <algorithm>
#include <cmath>

#include "sound/mci_error.h"
#include "sound/mu_law.h"

namespace zumbra::sound {
namespace {

constexpr int kBlockSamples = 512;
// After the last event the notes ring out for at most this long.
constexpr int kLongestTailSeconds = 2;

std::int16_t ToSample(float value) {
  return static_cast<std::int16_t>(std::lrint(std::clamp(value * 32767.0f, -32768.0f, 32767.0f)));
}

}  // namespace

RenderedTune::RenderedTune(std::shared_ptr<GmSynth> synth, const std::vector<std::uint8_t>& midi,
                           int sample_rate, const std::string& failure)
    : synth_(std::move(synth)), sample_rate_(sample_rate) {
  sequence_ = new_fluid_player(synth_->synth());
  if (sequence_ == nullptr ||
      fluid_player_add_mem(sequence_, midi.data(), midi.size()) != FLUID_OK ||
      fluid_player_play(sequence_) != FLUID_OK) {
    if (sequence_ != nullptr) delete_fluid_player(sequence_);
    throw EMCIDeviceError(failure);
  }
  const long longest = static_cast<long>(kLongestMinutes) * 60 * sample_rate_;
  chunks_.resize(static_cast<std::size_t>((longest + kChunkSamples - 1) / kChunkSamples));
  worker_ = std::thread(&RenderedTune::RenderAll, this);
}

RenderedTune::~RenderedTune() {
  cancelled_.store(true);
  worker_.join();
}

int RenderedTune::Read(long from, std::int16_t* out, int count) const {
  const int available = static_cast<int>(std::clamp<long>(Length() - from, 0, count));
  for (int copied = 0; copied < available;) {
    const long at = from + copied;
    const int offset = static_cast<int>(at % kChunkSamples);
    const int step = std::min(available - copied, kChunkSamples - offset);
    const std::uint8_t* codes = chunks_[at / kChunkSamples].get() + offset;
    for (int i = 0; i < step; ++i) out[copied + i] = kMuLawSamples[codes[i]];
    copied += step;
  }
  return available;
}

void RenderedTune::RenderAll() {
  int tail_left = kLongestTailSeconds * sample_rate_;
  bool more = true;
  for (std::size_t index = 0; more && index < chunks_.size(); ++index) {
    chunks_[index] = std::make_unique_for_overwrite<std::uint8_t[]>(kChunkSamples);
    more = RenderChunk(static_cast<long>(index) * kChunkSamples, tail_left);
  }
  delete_fluid_player(sequence_);
  sequence_ = nullptr;
  synth_.reset();
  // The sound font's instruments and the synthesiser's scratch space go back to the system.
  malloc_trim(0);
  complete_.store(true, std::memory_order_release);
}

// Fills the chunk starting at sample `start`, block by block; false once the tune and its
// ringing out are over (or the tune is dropped).
bool RenderedTune::RenderChunk(long start, int& tail_left) {
  fluid_synth_t* synth = synth_->synth();
  std::uint8_t* chunk = chunks_[static_cast<std::size_t>(start / kChunkSamples)].get();
  float left[kBlockSamples];
  float right[kBlockSamples];
  for (int filled = 0; filled < kChunkSamples; filled += kBlockSamples) {
    if (cancelled_.load(std::memory_order_relaxed)) return false;
    if (fluid_player_get_status(sequence_) == FLUID_PLAYER_DONE) {
      if (tail_left <= 0 || fluid_synth_get_active_voice_count(synth) == 0) return false;
      tail_left -= kBlockSamples;
    }
    fluid_synth_write_float(synth, kBlockSamples, left, 0, 1, right, 0, 1);
    for (int i = 0; i < kBlockSamples; ++i)
      chunk[filled + i] = MuLawFromLinear(ToSample(0.5f * (left[i] + right[i])));
    rendered_.store(start + filled + kBlockSamples, std::memory_order_release);
  }
  return true;
}

}  // namespace zumbra::sound
