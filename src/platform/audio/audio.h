#pragma once
// Sound output and players. Knows bytes and players, nothing of what the sounds mean. Each edition
// supplies an output (backend.h); without a working one the program runs on the silent output.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace platform {

// Opens the single output at `rate` Hz, 16-bit stereo. Without a working device it says so once on
// standard error and continues on the silent output, so the program runs silent instead of
// stopping. Calling it again while open does nothing.
void OpenAudio(int rate);
// The rate the output was opened at (0 before OpenAudio).
int AudioRate();
// Whether the output is the silent one because no device could be opened.
bool AudioIsSilent();
// Closes the output, stopping and releasing every sound; music players made before must be
// released first. Closing an output that is not open does nothing.
void CloseAudio();

// Decodes MP3 bytes into a new one-shot sound and starts it on a free mixer channel. The sound is
// not kept by the caller: it plays to its end and is freed afterwards. False with *error on failure.
bool PlayEffect(std::span<const uint8_t> mp3, std::string* error);
// How many one-shot sounds have been started since the output opened, and how many still play.
int EffectsStarted();
int EffectsPlaying();

// A streamed music player. Only one music stream sounds at a time: starting another stops this
// one. The bytes must outlive the player, which reads them while it plays.
struct Player;
using PlayerRef = std::shared_ptr<Player>;
// Starts the MP3 bytes once as music at `volume` (0..1). Null with *error on failure.
PlayerRef PlayMusic(std::span<const uint8_t> mp3, double volume, std::string* error);
void SetPlayerVolume(Player& player, double volume);
double PlayerVolume(const Player& player);
bool PlayerIsPlaying(const Player& player);

// Decodes MP3 bytes completely into interleaved stereo 16-bit samples at the output's rate, apart
// from any playing (the edition's decoder: desktop/decode_mixer.cpp, web/decode_browser.cpp).
// Needs an open device output. False with *error on failure.
bool DecodeAudio(std::span<const uint8_t> mp3, std::vector<int16_t>* stereo, std::string* error);

}  // namespace platform
