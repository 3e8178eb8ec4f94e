// The real output: what reaches the device, and running on without one.
#include <gtest/gtest.h>

#include "support/scratch.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/files/assets.h"
#include "platform/audio/audio.h"
#include "progress/progress.h"
#include "sound/sound.h"
#include "soundop/soundop.h"

namespace {

using namespace std::chrono_literals;

// Runs the update ticks' music step for `seconds` at about 60 a second.
void Ticks(double seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    soundop::LetBGM();
    std::this_thread::sleep_for(16ms);
  }
}

int CountLines(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// SDL's disk driver writes the mixed output, raw 16-bit stereo, in real time.
TEST(SoundOutput, MusicIsHeardThenSilentWhileMutedThenHeardAgain) {
  // A folder of its own: two test runs at once must not mix their recordings.
  testsupport::ScratchDir scratch("sound");
  const std::string file = (scratch.path() / "out.raw").string();
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  sound::Init();
  ASSERT_FALSE(platform::AudioIsSilent());
  ASSERT_EQ(platform::AudioRate(), sound::SAMPLE_RATE);
  soundop::BattEm = platform::Asset;
  progress::MuteMode = false;
  soundop::SoundsInit();
  const double phase = 0.8;
  Ticks(phase);
  progress::MuteMode = true;
  Ticks(phase);
  progress::MuteMode = false;
  Ticks(phase);
  platform::CloseAudio();

  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  std::vector<int16_t> pcm(bytes.size() / 2);
  std::memcpy(pcm.data(), bytes.data(), pcm.size() * 2);
  const double seconds = pcm.size() / 2.0 / sound::SAMPLE_RATE;
  // Written in real time at 32 kHz: about as long as the run.
  EXPECT_NEAR(seconds, 3 * phase, 0.5);

  // 50 ms windows: silent means exact zeros, heard means above -50 dBFS.
  const size_t window = sound::SAMPLE_RATE / 20 * 2;
  std::vector<char> kind;  // 'h' heard, 's' silent, '?' in between
  for (size_t at = 0; at + window <= pcm.size(); at += window) {
    double sum = 0;
    int peak = 0;
    for (size_t i = at; i < at + window; ++i) {
      sum += double(pcm[i]) * pcm[i];
      peak = std::max(peak, std::abs(int(pcm[i])));
    }
    double rmsDb = 20 * std::log10(std::sqrt(sum / window) / 32768 + 1e-12);
    kind.push_back(peak == 0 ? 's' : rmsDb > -50 ? 'h' : '?');
  }
  std::string timeline(kind.begin(), kind.end());
  SCOPED_TRACE(timeline);
  size_t firstSilent = timeline.find('s'), lastSilent = timeline.rfind('s');
  ASSERT_NE(firstSilent, std::string::npos);
  // Heard, then one unbroken silent stretch, then heard again. How long each lasts depends on when
  // the device's thread takes the mixer's output, which a loaded machine delays by whole buffers,
  // so only a floor is set: a third of each phase.
  const size_t minimum = static_cast<size_t>(phase / 3 * 20);
  EXPECT_GE(firstSilent, minimum);
  EXPECT_GE(lastSilent + 1 - firstSilent, minimum);
  EXPECT_EQ(timeline.substr(0, firstSilent), std::string(firstSilent, 'h'));
  EXPECT_EQ(timeline.substr(firstSilent, lastSilent + 1 - firstSilent), std::string(lastSilent + 1 - firstSilent, 's'));
  // After unmuting, the music is back (the last window may be cut short by closing).
  std::string after = timeline.substr(lastSilent + 1, timeline.size() - lastSilent - 2);
  EXPECT_GE(after.size(), 8u);
  EXPECT_EQ(after, std::string(after.size(), 'h'));
}

// A classroom PC whose sound driver is broken must still run the lottery, silently.
TEST(SoundOutput, WithoutADeviceItSaysSoOnceAndRunsSilent) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  testing::internal::CaptureStderr();
  sound::Init();
  sound::Init();
  soundop::BattEm = platform::Asset;
  progress::MuteMode = false;
  soundop::SoundsInit();
  soundop::SoundNode("des");
  soundop::LetBGM();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(CountLines(err, "running without sound"), 1) << err;
  EXPECT_TRUE(platform::AudioIsSilent());
  EXPECT_TRUE(sound::Check(soundop::mainBgmSay));
  EXPECT_EQ(platform::EffectsStarted(), 1);
}

TEST(SoundOutput, AWorkingDriverOpensQuietly) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  testing::internal::CaptureStderr();
  sound::Init();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(platform::AudioIsSilent());
  EXPECT_EQ(platform::AudioRate(), 32000);
}

}  // namespace
