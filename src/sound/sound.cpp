/*
 * Accepts only sounds labelled mp3, passes their bytes to the platform's audio calls, and ends the
 * program with the platform's message when a sound cannot start.
 */
#include "sound/sound.h"

#include <string>

#include "platform/base/fatal.h"

namespace sound {

namespace {

void RequireMp3(std::string_view format) {
  if (format != "mp3") platform::Fatal("unsupported sound format: " + std::string(format));
}

}  // namespace

void Init() { platform::OpenAudio(SAMPLE_RATE); }

void Quit() { platform::CloseAudio(); }

void PlaySE(std::span<const uint8_t> bytes, std::string_view format) {
  RequireMp3(format);
  std::string error;
  if (!platform::PlayEffect(bytes, &error)) platform::Fatal(error);
}

Player PlayBGM(std::span<const uint8_t> bytes, std::string_view format, double volume) {
  RequireMp3(format);
  std::string error;
  Player player = platform::PlayMusic(bytes, volume, &error);
  if (!player) platform::Fatal(error);
  return player;
}

void SetVolPlayer(double vol, const Player& player) {
  if (player) platform::SetPlayerVolume(*player, vol);
}

// A null player counts as not playing; testing it first keeps the dereference from running on
// null.
bool Check(const Player& player) { return player && platform::PlayerIsPlaying(*player); }

}  // namespace sound
