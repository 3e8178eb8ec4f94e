// This edition's sound output: SDL2_mixer on SDL's audio device.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audio/backend.h"
#include "platform/audio/desktop/mixer.h"

namespace platform::audio {

namespace {

// Effects overlap freely; when every channel is busy the mixer gets more rather than cutting one off.
constexpr int kFirstChannels = 32;
constexpr int kChunkFrames = 1024;  // 32 ms at 32 kHz: short enough for a tick-accurate effect

bool mixerOpen = false;

int MixVolume(double volume) {
  return static_cast<int>(std::lround(std::clamp(volume, 0.0, 1.0) * MIX_MAX_VOLUME));
}

SDL_RWops* Reader(std::span<const uint8_t> bytes, std::string* error) {
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) *error = SDL_GetError();
  return rw;
}

class MixerOutput final : public Output {
 public:
  explicit MixerOutput(int rate) : rate_(rate), Mix(Mixer()) {
    Mix.Init(MIX_INIT_MP3);
    mixerOpen = true;
    channelChunk_.assign(Mix.AllocateChannels(kFirstChannels), nullptr);
  }

  ~MixerOutput() override {
    Mix.HaltChannel(-1);
    Mix.HaltMusic();
    for (Mix_Chunk* chunk : channelChunk_) {
      if (chunk) Mix.FreeChunk(chunk);
    }
    for (auto& [id, music] : musics_) Mix.FreeMusic(music);
    Mix.CloseAudio();
    Mix.Quit();
    mixerOpen = false;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (SDL_WasInit(0) == 0) SDL_Quit();
  }

  int Rate() const override { return rate_; }

  bool PlayEffect(std::span<const uint8_t> mp3, std::string* error) override {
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
      channelChunk_.resize(Mix.AllocateChannels(count * 2), nullptr);
      ch = Mix.PlayChannelTimed(-1, chunk, 0, -1);
    }
    if (ch < 0) {
      *error = SDL_GetError();
      Mix.FreeChunk(chunk);
      return false;
    }
    // The channel may have finished since the sweep above and still hold its old chunk.
    if (channelChunk_[ch]) Mix.FreeChunk(channelChunk_[ch]);
    channelChunk_[ch] = chunk;
    ++started_;
    return true;
  }

  int EffectsStarted() override { return started_; }
  int EffectsPlaying() override { return Mix.Playing(-1); }

  int StartMusic(std::span<const uint8_t> mp3, double volume, std::string* error) override {
    SDL_RWops* rw = Reader(mp3, error);
    if (!rw) return 0;
    Mix_Music* music = Mix.LoadMUSType_RW(rw, MUS_MP3, 1);
    if (!music) {
      *error = SDL_GetError();
      return 0;
    }
    // Set before starting, so a stream meant to be silent makes no sound in its first buffer.
    Mix.VolumeMusic(MixVolume(volume));
    if (Mix.PlayMusic(music, 0) != 0) {
      *error = SDL_GetError();
      Mix.FreeMusic(music);
      return 0;
    }
    const int id = ++lastId_;
    musics_.push_back({id, music});
    current_ = id;
    return id;
  }

  void SetMusicVolume(int music, double volume) override {
    if (music == current_) Mix.VolumeMusic(MixVolume(volume));
  }

  bool MusicPlaying(int music) override { return music == current_ && Mix.PlayingMusic(); }

  void ReleaseMusic(int music) override {
    if (music == current_) {
      Mix.HaltMusic();
      current_ = 0;
    }
    auto it = std::find_if(musics_.begin(), musics_.end(), [music](const auto& m) { return m.first == music; });
    if (it == musics_.end()) return;
    Mix.FreeMusic(it->second);
    musics_.erase(it);
  }

 private:
  // Chunks are freed from the caller's thread once their channel has fallen silent; the mixer's
  // own finished-callback runs on the audio thread, where freeing is not allowed.
  void FreeFinishedChunks() {
    for (size_t ch = 0; ch < channelChunk_.size(); ++ch) {
      if (channelChunk_[ch] && !Mix.Playing(static_cast<int>(ch))) {
        Mix.FreeChunk(channelChunk_[ch]);
        channelChunk_[ch] = nullptr;
      }
    }
  }

  int rate_;
  const MixerCalls& Mix;
  int started_ = 0;
  std::vector<Mix_Chunk*> channelChunk_;  // the chunk last started on each channel, until freed
  std::vector<std::pair<int, Mix_Music*>> musics_;  // every player's stream, until released
  int current_ = 0;                                 // the music sounding now
  int lastId_ = 0;
};

}  // namespace

bool MixerOpen() { return mixerOpen; }

std::unique_ptr<Output> OpenDeviceOutput(int rate, std::string* error) {
  const MixerCalls& Mix = Mixer();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    *error = SDL_GetError();
    return nullptr;
  }
  if (Mix.OpenAudioDevice(rate, AUDIO_S16SYS, 2, kChunkFrames, nullptr, 0) != 0) {
    *error = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  return std::make_unique<MixerOutput>(rate);
}

}  // namespace platform::audio
