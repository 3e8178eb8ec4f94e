#pragma once
// Audio output and players. Owned by the sound work; see src/sound.
#include <cstdint>
#include <span>
#include <string>

namespace platform {

// Opens the single output at `rate` Hz. Without a working device it says so once on standard
// error and continues on SDL's dummy driver, so the program runs silent.
void OpenAudio(int rate);

struct Player;
// Decodes MP3 bytes (kept alive by the caller) and starts playing once; null with *error on failure.
Player* PlayEffect(std::span<const uint8_t> mp3, std::string* error);
Player* PlayMusic(std::span<const uint8_t> mp3, std::string* error);
void SetPlayerVolume(Player* player, double volume);
bool PlayerIsPlaying(Player* player);

}  // namespace platform
