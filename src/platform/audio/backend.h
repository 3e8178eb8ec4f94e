#pragma once
// What an edition's sound output implements. audio.cpp keeps one output for the program: the
// edition's own, or the silent one (null_output.cpp) when the edition has no working device, so
// no edition handles "no device" itself.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace platform::audio {

class Output {
 public:
  virtual ~Output() = default;
  // The rate the output runs at, in Hz.
  virtual int Rate() const = 0;
  // Starts the MP3 bytes once as a one-shot sound, freed when it ends. False with *error.
  virtual bool PlayEffect(std::span<const uint8_t> mp3, std::string* error) = 0;
  virtual int EffectsStarted() = 0;
  virtual int EffectsPlaying() = 0;
  // Starts the MP3 bytes once as the music, stopping any music before; the bytes outlive it.
  // A music id above 0, or 0 with *error.
  virtual int StartMusic(std::span<const uint8_t> mp3, double volume, std::string* error) = 0;
  virtual void SetMusicVolume(int music, double volume) = 0;
  virtual bool MusicPlaying(int music) = 0;
  // Stops the music if it still plays and forgets it.
  virtual void ReleaseMusic(int music) = 0;
};

// The edition's output on its device at `rate` Hz; null with *error when it has none.
std::unique_ptr<Output> OpenDeviceOutput(int rate, std::string* error);
// Plays nothing. Effects count as started; music counts as playing until released, so the program
// does not restart it every tick.
std::unique_ptr<Output> NewNullOutput(int rate);

}  // namespace platform::audio
