#pragma once
// SDL2, SDL2_mixer and FluidSynth are opened by the loader when they are first wanted, not
// linked: the game's start waits neither for them nor for the forty-odd libraries they bring.
// The game opens the first two when its sound starts; only the tune renderer opens FluidSynth.
// The functions of theirs that are called are defined in sdl_calls.cpp and synth_calls.cpp,
// under the libraries' own names, and pass each call on to the opened library.

namespace zumbra::sound {

// Open SDL2 with SDL2_mixer, or FluidSynth; false, with everything as before, when the library
// is not installed. Each may be called again and from any thread.
bool OpenMixerLibraries();
bool OpenSynthLibrary();

namespace libraries {

enum class Library { kSdl, kMixer, kSynth };

// The address of name in an opened library; throws std::runtime_error with the loader's
// message when that library lacks it.
void* Find(Library library, const char* name);

}  // namespace libraries
}  // namespace zumbra::sound

// Inside a forwarding function: the library's own function of the same name, looked up once.
#define ZUMBRA_LIBRARY_FUNCTION(library, name)                                        \
  static const auto real = reinterpret_cast<decltype(&::name)>(                        \
      ::zumbra::sound::libraries::Find(::zumbra::sound::libraries::Library::library, #name))
