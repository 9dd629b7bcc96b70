#include "sound/sound_libraries.h"

#include <dlfcn.h>

#include <stdexcept>
#include <string>

namespace zumbra::sound {
namespace {

// The names the libraries' packages install them under: the interface versions the game is
// built against.
const char* SharedObjectName(libraries::Library library) {
  switch (library) {
    case libraries::Library::kSdl:
      return "libSDL2-2.0.so.0";
    case libraries::Library::kMixer:
      return "libSDL2_mixer-2.0.so.0";
    case libraries::Library::kSynth:
      return "libfluidsynth.so.3";
  }
  return "";
}

// Into the global scope, as linked libraries are: the ALSA that SDL brings is then found by
// name for its quieting (audio_output.cpp).
void* Opened(libraries::Library library) {
  return ::dlopen(SharedObjectName(library), RTLD_NOW | RTLD_GLOBAL);
}

// Each opened when first wanted and kept to the end of the process; nullptr when the library
// is not there.
void* Handle(libraries::Library library) {
  switch (library) {
    case libraries::Library::kSdl: {
      static void* const sdl = Opened(library);
      return sdl;
    }
    case libraries::Library::kMixer: {
      static void* const mixer = Opened(library);
      return mixer;
    }
    case libraries::Library::kSynth: {
      static void* const synth = Opened(library);
      return synth;
    }
  }
  return nullptr;
}

}  // namespace

bool OpenMixerLibraries() {
  return Handle(libraries::Library::kSdl) != nullptr &&
         Handle(libraries::Library::kMixer) != nullptr;
}

bool OpenSynthLibrary() {
  return Handle(libraries::Library::kSynth) != nullptr;
}

void* libraries::Find(Library library, const char* name) {
  void* const handle = Handle(library);
  if (handle == nullptr) {
    throw std::runtime_error(std::string(SharedObjectName(library)) + " is not open");
  }
  ::dlerror();
  void* const address = ::dlsym(handle, name);
  if (address == nullptr) throw std::runtime_error(::dlerror());
  return address;
}

}  // namespace zumbra::sound
