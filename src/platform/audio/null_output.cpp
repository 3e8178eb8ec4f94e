/*
 * Keeps the counts and ids that callers of an output ask for while making no sound; it reads no
 * sound bytes and sets no error.
 */
#include "platform/audio/backend.h"

namespace platform::audio {

namespace {

class NullOutput final : public Output {
 public:
  explicit NullOutput(int rate) : rate_(rate) {}
  int Rate() const override { return rate_; }
  bool PlayEffect(std::span<const uint8_t>, std::string*) override {
    ++started_;
    return true;
  }
  int EffectsStarted() override { return started_; }
  int EffectsPlaying() override { return 0; }
  // Ids count up from 1 and are not reused, so starting music 2 makes MusicPlaying(1) false.
  int StartMusic(std::span<const uint8_t>, double, std::string*) override { return music_ = ++lastMusic_; }
  void SetMusicVolume(int, double) override {}
  bool MusicPlaying(int music) override { return music == music_; }
  void ReleaseMusic(int music) override {
    // Releasing an older id must not end the music started after it.
    if (music == music_) music_ = 0;
  }

 private:
  int rate_;
  int started_ = 0;
  int music_ = 0;
  int lastMusic_ = 0;
};

}  // namespace

std::unique_ptr<Output> NewNullOutput(int rate) { return std::make_unique<NullOutput>(rate); }

}  // namespace platform::audio
