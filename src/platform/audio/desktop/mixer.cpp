#include "platform/audio/desktop/mixer.h"

#include <SDL2/SDL.h>

#include <string>

#include "platform/base/fatal.h"

namespace platform::audio {

namespace {

// SDL2_mixer is opened when the output opens, not linked: with its decoders it brings some thirty
// libraries whose loading and set-up would otherwise come before the program's first line, and
// the first frame needs no sound. The calls are listed once (mixer.h), so none can be declared
// and left unlooked-up.
constexpr char kMixerLibrary[] = "libSDL2_mixer-2.0.so.0";

MixerCalls calls{};

template <typename F>
void Find(void* library, const char* name, F* call) {
  *call = reinterpret_cast<F>(SDL_LoadFunction(library, name));
  if (!*call) Fatal(std::string("sound library ") + kMixerLibrary + ": " + SDL_GetError());
}

}  // namespace

// Loaded once and kept for the process's life: the mixer's decoders keep state of their own, and
// the leak checker must still be able to name a library's blocks at exit. A call not found ends
// the program, so one call found means every one was.
const MixerCalls& Mixer() {
  if (calls.Init) return calls;
  void* library = SDL_LoadObject(kMixerLibrary);
  if (!library) {
    Fatal(std::string("sound library missing (") + SDL_GetError() + "); install libsdl2-mixer-2.0-0");
  }
#define CORVALE_MIXER_FIND(name) Find(library, "Mix_" #name, &calls.name);
  CORVALE_MIXER_CALLS(CORVALE_MIXER_FIND)
#undef CORVALE_MIXER_FIND
  return calls;
}

}  // namespace platform::audio
