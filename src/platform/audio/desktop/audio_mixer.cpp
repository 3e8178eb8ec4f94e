#include "platform/audio/audio.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/base/fatal.h"

namespace platform {

namespace {

// SDL2_mixer is opened when the output opens, not linked: with its decoders it brings some thirty
// libraries whose loading and set-up would otherwise come before the program's first line, and
// the first frame needs no sound. These are the only mixer calls this file makes; each is named
// once, so none can be declared and left unlooked-up.
#define CORVALE_MIXER_CALLS(X)                                                                     \
  X(Init) X(Quit) X(OpenAudioDevice) X(CloseAudio) X(AllocateChannels) X(LoadWAV_RW) X(FreeChunk) \
  X(PlayChannelTimed) X(Playing) X(HaltChannel) X(LoadMUSType_RW) X(FreeMusic) X(PlayMusic)       \
  X(VolumeMusic) X(PlayingMusic) X(HaltMusic)

struct MixerCalls {
#define CORVALE_MIXER_FIELD(name) decltype(&::Mix_##name) name;
  CORVALE_MIXER_CALLS(CORVALE_MIXER_FIELD)
#undef CORVALE_MIXER_FIELD
};

constexpr char kMixerLibrary[] = "libSDL2_mixer-2.0.so.0";

MixerCalls Mix{};

template <typename F>
void Find(void* library, const char* name, F* call) {
  *call = reinterpret_cast<F>(SDL_LoadFunction(library, name));
  if (!*call) Fatal(std::string("sound library ") + kMixerLibrary + ": " + SDL_GetError());
}

// Loaded once and kept for the process's life: the mixer's decoders keep state of their own, and
// the leak checker must still be able to name a library's blocks at exit. A call not found ends
// the program, so one call found means every one was.
void LoadMixer() {
  if (Mix.Init) return;
  void* library = SDL_LoadObject(kMixerLibrary);
  if (!library) {
    Fatal(std::string("sound library missing (") + SDL_GetError() + "); install libsdl2-mixer-2.0-0");
  }
#define CORVALE_MIXER_FIND(name) Find(library, "Mix_" #name, &Mix.name);
  CORVALE_MIXER_CALLS(CORVALE_MIXER_FIND)
#undef CORVALE_MIXER_FIND
}

#undef CORVALE_MIXER_CALLS

}  // namespace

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
  if (Mix.OpenAudioDevice(hz, AUDIO_S16SYS, 2, kChunkFrames, nullptr, 0) != 0) {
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
    if (channelChunk[ch] && !Mix.Playing(static_cast<int>(ch))) {
      Mix.FreeChunk(channelChunk[ch]);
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
    if (open) Mix.HaltMusic();
    currentMusic = nullptr;
  }
  if (music) Mix.FreeMusic(music);
}

void OpenAudio(int hz) {
  if (open) return;
  LoadMixer();
  std::string error;
  if (!TryOpen(hz, &error)) {
    // A classroom PC with a broken driver must still run the lottery, just without sound.
    LogError("no audio device (" + error + "); running without sound");
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    std::string again;
    if (!TryOpen(hz, &again)) Fatal(again);
    silent = true;
  }
  Mix.Init(MIX_INIT_MP3);
  open = true;
  rate = hz;
  started = 0;
  channelChunk.assign(Mix.AllocateChannels(kFirstChannels), nullptr);
}

int AudioRate() { return rate; }

bool AudioIsSilent() { return silent; }

void CloseAudio() {
  if (!open) return;
  Mix.HaltChannel(-1);
  Mix.HaltMusic();
  currentMusic = nullptr;
  FreeFinishedChunks();
  channelChunk.clear();
  Mix.CloseAudio();
  Mix.Quit();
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
  Mix_Chunk* chunk = Mix.LoadWAV_RW(rw, 1);
  if (!chunk) {
    *error = SDL_GetError();
    return false;
  }
  int ch = Mix.PlayChannelTimed(-1, chunk, 0, -1);
  if (ch < 0) {
    int count = Mix.AllocateChannels(-1);
    channelChunk.resize(Mix.AllocateChannels(count * 2), nullptr);
    ch = Mix.PlayChannelTimed(-1, chunk, 0, -1);
  }
  if (ch < 0) {
    *error = SDL_GetError();
    Mix.FreeChunk(chunk);
    return false;
  }
  // The channel may have finished since the sweep above and still hold its old chunk.
  if (channelChunk[ch]) Mix.FreeChunk(channelChunk[ch]);
  channelChunk[ch] = chunk;
  ++started;
  return true;
}

int EffectsStarted() { return started; }

int EffectsPlaying() { return open ? Mix.Playing(-1) : 0; }

PlayerRef PlayMusic(std::span<const uint8_t> mp3, double volume, std::string* error) {
  if (!open) {
    *error = "audio output not open";
    return nullptr;
  }
  SDL_RWops* rw = Reader(mp3, error);
  if (!rw) return nullptr;
  Mix_Music* music = Mix.LoadMUSType_RW(rw, MUS_MP3, 1);
  if (!music) {
    *error = SDL_GetError();
    return nullptr;
  }
  auto player = std::make_shared<Player>();
  player->music = music;
  player->volume = std::clamp(volume, 0.0, 1.0);
  // Set before starting, so a stream meant to be silent makes no sound in its first buffer.
  Mix.VolumeMusic(MixVolume(player->volume));
  if (Mix.PlayMusic(music, 0) != 0) {
    *error = SDL_GetError();
    return nullptr;
  }
  currentMusic = player.get();
  return player;
}

void SetPlayerVolume(Player& player, double volume) {
  player.volume = std::clamp(volume, 0.0, 1.0);
  if (open && currentMusic == &player) Mix.VolumeMusic(MixVolume(player.volume));
}

double PlayerVolume(const Player& player) { return player.volume; }

bool PlayerIsPlaying(const Player& player) {
  return open && currentMusic == &player && Mix.PlayingMusic();
}

bool DecodeAudio(std::span<const uint8_t> mp3, std::vector<int16_t>* stereo, std::string* error) {
  if (!open) {
    *error = "audio output not open";
    return false;
  }
  SDL_RWops* rw = Reader(mp3, error);
  if (!rw) return false;
  Mix_Chunk* chunk = Mix.LoadWAV_RW(rw, 1);
  if (!chunk) {
    *error = SDL_GetError();
    return false;
  }
  stereo->resize(chunk->alen / sizeof(int16_t));
  std::memcpy(stereo->data(), chunk->abuf, stereo->size() * sizeof(int16_t));
  Mix.FreeChunk(chunk);
  return true;
}

}  // namespace platform
