#pragma once
// SDL2_mixer, opened at run time (see mixer.cpp): the calls this edition's output and decoder make.
#include <SDL2/SDL_mixer.h>

namespace platform::audio {

#define CORVALE_MIXER_CALLS(X)                                                                     \
  X(Init) X(Quit) X(OpenAudioDevice) X(CloseAudio) X(AllocateChannels) X(LoadWAV_RW) X(FreeChunk) \
  X(PlayChannelTimed) X(Playing) X(HaltChannel) X(LoadMUSType_RW) X(FreeMusic) X(PlayMusic)       \
  X(VolumeMusic) X(PlayingMusic) X(HaltMusic)

struct MixerCalls {
#define CORVALE_MIXER_FIELD(name) decltype(&::Mix_##name) name;
  CORVALE_MIXER_CALLS(CORVALE_MIXER_FIELD)
#undef CORVALE_MIXER_FIELD
};

// The calls, looked up on first use; a library or call missing ends the program.
const MixerCalls& Mixer();
// Whether the mixer's output is open (the decoder converts to its format).
bool MixerOpen();

}  // namespace platform::audio
