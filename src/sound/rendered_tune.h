#pragma once
// A MIDI tune rendered once, ahead of its playing, into mono mu-law samples at the mixer's rate.
// The rendering runs in a short-lived process of its own, the tune renderer
// (tune_synthesis.h), which the game starts while its output opens: the synthesiser, its
// libraries and the sound font's memory never enter the game, and all of it goes back to the
// system when the renderer ends. The samples arrive in a memory file the game maps, so the
// audio thread only copies them, from the start while the rest is still being rendered.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace zumbra::sound {

// How a tune is rendered: the renderer's program and how long it may take.
struct TuneRendering {
  static constexpr const char* kProgramName = "zumbra-tune-renderer";

  std::string program;
  // Until it has loaded the sound font and taken the tune; then until the whole tune is done.
  std::chrono::milliseconds ready_within{10000};
  std::chrono::milliseconds render_within{120000};

  // The renderer beside the running program (a build, or a copy of the game's folder), else
  // where the package installs it; nullopt when neither has it.
  static std::optional<TuneRendering> Find();
};

class RenderedTune {
 public:
  // Starts the renderer on the MIDI file at midi_path and returns at once.
  RenderedTune(const TuneRendering& how, const std::string& midi_path);
  // Ends the renderer if it still runs, and waits for it.
  ~RenderedTune();
  RenderedTune(const RenderedTune&) = delete;
  RenderedTune& operator=(const RenderedTune&) = delete;

  // Waits until the renderer has taken the tune, within the time allowed; throws
  // EMCIDeviceError with `failure` when it did not (no sound font or a damaged one, a file the
  // synthesiser refused, a renderer missing, killed or too slow).
  void AwaitStart(const std::string& failure);

  // Copies up to count samples from sample `from` on; returns how many it copied, fewer while
  // the render has not got that far yet or at the end of the tune. Safe on the audio thread.
  int Read(long from, std::int16_t* out, int count) const;
  // True once the renderer has ended; Length() is then the whole tune's. A renderer that ended
  // early leaves a tune cut short there.
  bool Complete() const { return complete_.load(std::memory_order_acquire); }
  long Length() const { return rendered_.load(std::memory_order_acquire); }

 private:
  bool Spawn(const std::string& program, const std::string& midi_path, int output_fd,
             int progress_fd);
  void Follow(TuneRendering how);
  bool TakeProgress(int progress_fd);
  void Kill();

  const std::uint8_t* samples_ = nullptr;  // the memory file, mapped whole
  int process_ = -1;                       // the renderer's pidfd
  int progress_fd_ = -1;
  std::atomic<long> rendered_{0};
  std::atomic<bool> complete_{false};

  std::mutex mutex_;
  std::condition_variable changed_;
  bool started_ = false;  // the renderer's first report came
  bool ended_ = false;    // the renderer is gone
  std::thread follower_;
};

}  // namespace zumbra::sound
