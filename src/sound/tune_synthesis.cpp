/*
 * Turns a MIDI tune into mu-law bytes and streams them to the process that asked for them.
 * Synthesise starts the player and sends a first 0; RenderAll then asks Performance for one chunk
 * at a time, writes it and reports the new total. Nothing here keeps to real time: the next chunk
 * is rendered as soon as the last is written. A short chunk ends the loop.
 */
#include "sound/tune_synthesis.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <memory>

#include "sound/mu_law.h"

namespace zumbra::sound::tune {
namespace {

constexpr int kBlockSamples = 512;
// After the last event the notes ring out for at most this long.
constexpr int kLongestTailSeconds = 2;

// Clamping comes before the cast so that loud passages flatten instead of wrapping: 1.5 gives
// 32767, and -1.0 gives -32767.
std::int16_t ToSample(float value) {
  return static_cast<std::int16_t>(std::lrint(std::clamp(value * 32767.0f, -32768.0f, 32767.0f)));
}

// A negative offset means a plain write, for the pipe, which cannot seek. Short writes are
// continued and interrupted ones retried; a size of 0 succeeds without a call.
bool WriteAll(int fd, const void* data, std::size_t size, off_t offset) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  for (std::size_t done = 0; done < size;) {
    const ssize_t written = offset < 0 ? ::write(fd, bytes + done, size - done)
                                       : ::pwrite(fd, bytes + done, size - done, offset + done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    done += static_cast<std::size_t>(written);
  }
  return true;
}

bool Report(Progress samples) {
  return WriteAll(kProgressFd, &samples, sizeof samples, -1);
}

// The sequencer's player driving the synthesiser, block by block.
class Performance {
 public:
  Performance(fluid_synth_t* synth, fluid_player_t* player) : synth_(synth), player_(player) {}

  // Fills count samples; fewer once the tune and its ringing out are over. Returns how many
  // it filled.
  int Fill(std::uint8_t* codes, int count) {
    float left[kBlockSamples];
    float right[kBlockSamples];
    for (int filled = 0; filled < count;) {
      const int block = std::min(kBlockSamples, count - filled);
      if (fluid_player_get_status(player_) == FLUID_PLAYER_DONE) {
        if (tail_left_ <= 0 || fluid_synth_get_active_voice_count(synth_) == 0) return filled;
        tail_left_ -= block;
      }
      fluid_synth_write_float(synth_, block, left, 0, 1, right, 0, 1);
      for (int i = 0; i < block; ++i)
        codes[filled + i] = MuLawFromLinear(ToSample(0.5f * (left[i] + right[i])));
      filled += block;
    }
    return count;
  }

 private:
  fluid_synth_t* synth_;
  fluid_player_t* player_;
  int tail_left_ = kLongestTailSeconds * AudioOutput::kSampleRate;
};

Status RenderAll(Performance& performance) {
  const auto chunk = std::make_unique_for_overwrite<std::uint8_t[]>(kChunkSamples);
  for (long start = 0; start < kLongestSamples; start += kChunkSamples) {
    const int wanted = static_cast<int>(std::min<long>(kChunkSamples, kLongestSamples - start));
    const int filled = performance.Fill(chunk.get(), wanted);
    // Samples go out before their count, so a reader never sees a count ahead of the data. One
    // sample is one byte, so start serves as the file offset: the second chunk goes to 65536.
    if (!WriteAll(kOutputFd, chunk.get(), static_cast<std::size_t>(filled), start) ||
        !Report(start + filled)) {
      return kBroken;
    }
    // A tune ending exactly on a chunk boundary takes one more round, with filled at 0.
    if (filled < wanted) break;
  }
  return kRendered;
}

}  // namespace

Status Synthesise(const GmSynth& synth, const std::vector<std::uint8_t>& midi) {
  fluid_player_t* const player = new_fluid_player(synth.synth());
  if (player == nullptr) return kRefused;
  Status status = kRefused;
  if (fluid_player_add_mem(player, midi.data(), midi.size()) == FLUID_OK &&
      fluid_player_play(player) == FLUID_OK) {
    Performance performance(synth.synth(), player);
    status = Report(0) ? RenderAll(performance) : kBroken;
  }
  delete_fluid_player(player);
  return status;
}

}  // namespace zumbra::sound::tune
