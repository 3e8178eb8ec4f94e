#include "platform/audio.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/fatal.h"

namespace platform {

struct Player {
  Mix_Music* music = nullptr;
  double volume = 1;
  ~Player();
};

namespace {

// Effects overlap freely; when every channel is busy the mixer gets more rather than cutting one off.
constexpr int kFirstChannels = 32;
constexpr int kChunkFrames = 1024;  // 32 ms at 32 kHz: short enough for a tick-accurate effect

bool open = false;
bool silent = false;
int rate = 0;
int started = 0;
std::vector<Mix_Chunk*> channelChunk;  // the chunk last started on each channel, until freed
Player* currentMusic = nullptr;

int MixVolume(double volume) {
  return static_cast<int>(std::lround(std::clamp(volume, 0.0, 1.0) * MIX_MAX_VOLUME));
}

bool TryOpen(int hz, std::string* error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    *error = SDL_GetError();
    return false;
  }
  if (Mix_OpenAudioDevice(hz, AUDIO_S16SYS, 2, kChunkFrames, nullptr, 0) != 0) {
    *error = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}

// Chunks are freed from the caller's thread once their channel has fallen silent; the mixer's
// own finished-callback runs on the audio thread, where freeing is not allowed.
void FreeFinishedChunks() {
  for (size_t ch = 0; ch < channelChunk.size(); ++ch) {
    if (channelChunk[ch] && !Mix_Playing(static_cast<int>(ch))) {
      Mix_FreeChunk(channelChunk[ch]);
      channelChunk[ch] = nullptr;
    }
  }
}

SDL_RWops* Reader(std::span<const uint8_t> bytes, std::string* error) {
  if (bytes.empty()) {
    *error = "no sound data";
    return nullptr;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) *error = SDL_GetError();
  return rw;
}

}  // namespace

Player::~Player() {
  if (currentMusic == this) {
    if (open) Mix_HaltMusic();
    currentMusic = nullptr;
  }
  if (music) Mix_FreeMusic(music);
}

void OpenAudio(int hz) {
  if (open) return;
  std::string error;
  if (!TryOpen(hz, &error)) {
    // A classroom PC with a broken driver must still run the lottery, just without sound.
    LogError("no audio device (" + error + "); running without sound");
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    std::string again;
    if (!TryOpen(hz, &again)) Fatal(again);
    silent = true;
  }
  Mix_Init(MIX_INIT_MP3);
  open = true;
  rate = hz;
  started = 0;
  channelChunk.assign(Mix_AllocateChannels(kFirstChannels), nullptr);
}

int AudioRate() { return rate; }

bool AudioIsSilent() { return silent; }

void CloseAudio() {
  if (!open) return;
  Mix_HaltChannel(-1);
  Mix_HaltMusic();
  currentMusic = nullptr;
  FreeFinishedChunks();
  channelChunk.clear();
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  if (SDL_WasInit(0) == 0) SDL_Quit();
  open = false;
  silent = false;
  rate = 0;
}

bool PlayEffect(std::span<const uint8_t> mp3, std::string* error) {
  if (!open) {
    *error = "audio output not open";
    return false;
  }
  FreeFinishedChunks();
  SDL_RWops* rw = Reader(mp3, error);
  if (!rw) return false;
  Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 1);
  if (!chunk) {
    *error = SDL_GetError();
    return false;
  }
  int ch = Mix_PlayChannel(-1, chunk, 0);
  if (ch < 0) {
    int count = Mix_AllocateChannels(-1);
    channelChunk.resize(Mix_AllocateChannels(count * 2), nullptr);
    ch = Mix_PlayChannel(-1, chunk, 0);
  }
  if (ch < 0) {
    *error = SDL_GetError();
    Mix_FreeChunk(chunk);
    return false;
  }
  // The channel may have finished since the sweep above and still hold its old chunk.
  if (channelChunk[ch]) Mix_FreeChunk(channelChunk[ch]);
  channelChunk[ch] = chunk;
  ++started;
  return true;
}

int EffectsStarted() { return started; }

int EffectsPlaying() { return open ? Mix_Playing(-1) : 0; }

PlayerRef PlayMusic(std::span<const uint8_t> mp3, double volume, std::string* error) {
  if (!open) {
    *error = "audio output not open";
    return nullptr;
  }
  SDL_RWops* rw = Reader(mp3, error);
  if (!rw) return nullptr;
  Mix_Music* music = Mix_LoadMUSType_RW(rw, MUS_MP3, 1);
  if (!music) {
    *error = SDL_GetError();
    return nullptr;
  }
  auto player = std::make_shared<Player>();
  player->music = music;
  player->volume = std::clamp(volume, 0.0, 1.0);
  // Set before starting, so a stream meant to be silent makes no sound in its first buffer.
  Mix_VolumeMusic(MixVolume(player->volume));
  if (Mix_PlayMusic(music, 0) != 0) {
    *error = SDL_GetError();
    return nullptr;
  }
  currentMusic = player.get();
  return player;
}

void SetPlayerVolume(Player& player, double volume) {
  player.volume = std::clamp(volume, 0.0, 1.0);
  if (open && currentMusic == &player) Mix_VolumeMusic(MixVolume(player.volume));
}

double PlayerVolume(const Player& player) { return player.volume; }

bool PlayerIsPlaying(const Player& player) {
  return open && currentMusic == &player && Mix_PlayingMusic();
}

bool DecodeAudio(std::span<const uint8_t> mp3, std::vector<int16_t>* stereo, std::string* error) {
  if (!open) {
    *error = "audio output not open";
    return false;
  }
  SDL_RWops* rw = Reader(mp3, error);
  if (!rw) return false;
  Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 1);
  if (!chunk) {
    *error = SDL_GetError();
    return false;
  }
  stereo->resize(chunk->alen / sizeof(int16_t));
  std::memcpy(stereo->data(), chunk->abuf, stereo->size() * sizeof(int16_t));
  Mix_FreeChunk(chunk);
  return true;
}

}  // namespace platform
