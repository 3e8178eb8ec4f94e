/*
 * Gets samples by having the mixer load the MP3 as a chunk, copying that chunk into the caller's
 * vector and freeing it.
 */
#include <SDL2/SDL.h>

#include <cstring>

#include "platform/audio/audio.h"
#include "platform/audio/desktop/mixer.h"

namespace platform {

bool DecodeAudio(std::span<const uint8_t> mp3, std::vector<int16_t>* stereo, std::string* error) {
  // The mixer decodes into its output's format, so it needs the output open.
  if (!audio::MixerOpen()) {
    *error = "audio output not open";
    return false;
  }
  if (mp3.empty()) {
    *error = "no sound data";
    return false;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(mp3.data(), static_cast<int>(mp3.size()));
  if (!rw) {
    *error = SDL_GetError();
    return false;
  }
  // The 1 hands rw to the loader, which closes it even when loading fails.
  Mix_Chunk* chunk = audio::Mixer().LoadWAV_RW(rw, 1);
  if (!chunk) {
    *error = SDL_GetError();
    return false;
  }
  // alen counts bytes: 4096 of them become 2048 samples, or 1024 stereo frames.
  stereo->resize(chunk->alen / sizeof(int16_t));
  std::memcpy(stereo->data(), chunk->abuf, stereo->size() * sizeof(int16_t));
  audio::Mixer().FreeChunk(chunk);
  return true;
}

}  // namespace platform
