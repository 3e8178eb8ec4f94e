/*
 * Keeps the program's one audio output and passes sound effects and music to it. OpenAudio has to
 * come before playing; if no device opens, a null output takes its place and the same calls go on
 * working. Music is held through a shared Player, whose end releases it.
 */
#include "platform/audio/audio.h"

#include <algorithm>

#include "platform/audio/backend.h"
#include "platform/base/fatal.h"

namespace platform {

// A music id of 0 means that nothing was started, so there is nothing to release.
struct Player {
  int music = 0;
  double volume = 1;
  ~Player();
};

namespace {

std::unique_ptr<audio::Output> output;
bool silent = false;

bool NoBytes(std::span<const uint8_t> bytes, std::string* error) {
  if (!output) {
    *error = "audio output not open";
    return true;
  }
  if (bytes.empty()) {
    *error = "no sound data";
    return true;
  }
  return false;
}

}  // namespace

Player::~Player() {
  // A player may outlive CloseAudio, so the output is checked first.
  if (output && music != 0) output->ReleaseMusic(music);
}

void OpenAudio(int rate) {
  // A second call changes nothing, not even the rate, until CloseAudio has run.
  if (output) return;
  std::string error;
  output = audio::OpenDeviceOutput(rate, &error);
  silent = !output;
  if (silent) {
    // A classroom PC with a broken driver, or a browser without sound, must still run the
    // lottery, just without sound.
    LogError("no audio device (" + error + "); running without sound");
    output = audio::NewNullOutput(rate);
  }
}

int AudioRate() { return output ? output->Rate() : 0; }

bool AudioIsSilent() { return silent; }

void CloseAudio() {
  output.reset();
  silent = false;
}

bool PlayEffect(std::span<const uint8_t> mp3, std::string* error) {
  if (NoBytes(mp3, error)) return false;
  return output->PlayEffect(mp3, error);
}

int EffectsStarted() { return output ? output->EffectsStarted() : 0; }

int EffectsPlaying() { return output ? output->EffectsPlaying() : 0; }

PlayerRef PlayMusic(std::span<const uint8_t> mp3, double volume, std::string* error) {
  if (NoBytes(mp3, error)) return nullptr;
  auto player = std::make_shared<Player>();
  player->volume = std::clamp(volume, 0.0, 1.0);
  player->music = output->StartMusic(mp3, player->volume, error);
  // The unused player is destroyed here, and its id of 0 keeps the destructor from releasing
  // anything.
  if (player->music == 0) return nullptr;
  return player;
}

void SetPlayerVolume(Player& player, double volume) {
  player.volume = std::clamp(volume, 0.0, 1.0);
  if (output && player.music != 0) output->SetMusicVolume(player.music, player.volume);
}

double PlayerVolume(const Player& player) { return player.volume; }

bool PlayerIsPlaying(const Player& player) { return output && player.music != 0 && output->MusicPlaying(player.music); }

}  // namespace platform
