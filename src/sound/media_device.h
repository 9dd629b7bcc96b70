#pragma once
// What a media player needs of the device behind it. Devices are used from the GUI thread;
// only the end-of-play callback they are given may run on the audio thread.

#include <functional>

namespace zumbra::sound {

// Called, possibly on the audio thread, when the medium stops sounding (played to its end or
// halted). It may come late or more than once; the player checks Finished() on its own thread.
using DeviceEndCallback = std::function<void()>;

class MediaDevice {
 public:
  virtual ~MediaDevice() = default;

  // Starts the medium from its beginning; false when it cannot play.
  virtual bool PlayFromStart() = 0;
  // Holds the medium where it is, silently; Resume goes on from there.
  virtual void Pause() = 0;
  virtual void Resume() = 0;
  // Silences the medium; the next play starts from the beginning.
  virtual void Halt() = 0;
  // True once the medium has played to its end (or was halted) since it last started.
  virtual bool Finished() const = 0;
  // Milliseconds of the medium played since it last started from the beginning.
  virtual int PositionMs() const = 0;
};

}  // namespace zumbra::sound
