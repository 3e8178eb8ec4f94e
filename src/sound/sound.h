#pragma once
// The audio output and the ways to play a sound from its bytes.
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/audio/audio.h"

namespace sound {

constexpr int SAMPLE_RATE = 32000;

using Player = platform::PlayerRef;

// Opens the one output at SAMPLE_RATE (the silent one when there is no device). Called after the
// first frame has been shown (startup.cpp), when the sounds are loaded.
void Init();
// Closes the output; every player must be released before. Last thing at exit.
void Quit();

// Plays the bytes once; the player is not kept. Fatal when they cannot be decoded or played.
void PlaySE(std::span<const uint8_t> bytes, std::string_view format);
// The same, returning the player. It starts at `volume` (1 unless the caller knows better).
Player PlayBGM(std::span<const uint8_t> bytes, std::string_view format, double volume = 1);
void SetVolPlayer(double vol, const Player& player);
// Whether the player is still playing.
bool Check(const Player& player);

}  // namespace sound
