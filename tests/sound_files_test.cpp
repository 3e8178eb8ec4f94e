// The shipped recordings against what their generator promises (tools/soundgen/recordings.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../tools/soundgen/recordings.h"
#include "platform/files/assets.h"
#include "platform/audio/audio.h"

namespace {

// Left and right samples alternate, so one second is 2 * kRate floats and seconds() halves the
// size before dividing by the rate.
struct Decoded {
  std::vector<float> stereo;  // interleaved, full scale 1
  double seconds() const { return stereo.size() / 2.0 / soundgen::kRate; }
};

// The checks here are EXPECT, not ASSERT, because ASSERT can only be used in a function returning
// void. After a failure the caller still gets a Decoded, possibly an empty one.
Decoded Decode(const soundgen::Recording& rec) {
  platform::OpenAudio(soundgen::kRate);
  std::span<const uint8_t> bytes = platform::Asset(std::string("SoundsSet/") + rec.file);
  EXPECT_FALSE(bytes.empty()) << rec.file << " is not in the asset set";
  std::vector<int16_t> pcm;
  std::string error;
  EXPECT_TRUE(platform::DecodeAudio(bytes, &pcm, &error)) << rec.file << ": " << error;
  Decoded d;
  // Dividing by 32768 maps -32768 to exactly -1 and 32767 to just under 1.
  for (int16_t v : pcm) d.stereo.push_back(v / 32768.0f);
  return d;
}

// Covers the half-open range [from, to) of single floats, both channels mixed; an empty range
// gives 0.
float MaxAbs(const std::vector<float>& v, size_t from, size_t to) {
  float m = 0;
  for (size_t i = from; i < to; ++i) m = std::max(m, std::fabs(v[i]));
  return m;
}

TEST(SoundFiles, DecodeToTheirLengthUnderThePeakLimitWithoutClicks) {
  for (const soundgen::Recording& rec : soundgen::kRecordings) {
    SCOPED_TRACE(rec.file);
    Decoded d = Decode(rec);
    // Must stop the test here: stereo[0], back() and size() - edge below all need samples.
    ASSERT_FALSE(d.stereo.empty());
    EXPECT_NEAR(d.seconds(), rec.seconds, 0.005);
    if (rec.music) {
      EXPECT_GE(rec.seconds, 60);
    } else {
      bool longer = std::string(rec.file) == "get.mp3" || std::string(rec.file) == "light.mp3";
      EXPECT_LT(rec.seconds, longer ? 3.0 : 2.0);
    }
    const double peakDb = soundgen::PeakDb(d.stereo);
    EXPECT_LT(peakDb, soundgen::kPeakLimit);
    EXPECT_GT(peakDb, -12);  // and not nearly silent

    // No click: the sound rises from and falls back to silence.
    const float peak = MaxAbs(d.stereo, 0, d.stereo.size());
    // The division comes first and the doubling last, so the count stays even and covers whole
    // left-right pairs: a rate of 44100 would give 22 * 2 = 44 floats.
    const size_t edge = soundgen::kRate / 2000 * 2;  // 0.5 ms of stereo samples
    EXPECT_LT(std::fabs(d.stereo[0]), 0.01f);
    EXPECT_LT(std::fabs(d.stereo.back()), 0.01f);
    EXPECT_LT(MaxAbs(d.stereo, 0, edge), 0.1f * peak);
    EXPECT_LT(MaxAbs(d.stereo, d.stereo.size() - edge, d.stereo.size()), 0.1f * peak);
  }
}

TEST(SoundFiles, EffectsMatchEachOtherAndTheMusicSitsBelowThem) {
  // The effect extremes start at opposite ends, 0 and -100, so the first effect replaces both as
  // long as its loudness lies between them.
  double quietestEffect = 0, loudestEffect = -100, musicMean = 0, musicLoudest = 0;
  for (const soundgen::Recording& rec : soundgen::kRecordings) {
    SCOPED_TRACE(rec.file);
    Decoded d = Decode(rec);
    double loudest = soundgen::LoudestMoment(d.stereo, soundgen::kRate);
    if (rec.music) {
      musicMean = soundgen::MeanLoudness(d.stereo, soundgen::kRate);
      musicLoudest = loudest;
      EXPECT_NEAR(musicMean, soundgen::kMusicLoudness, 1.0);
    } else {
      EXPECT_NEAR(loudest, soundgen::kEffectLoudness, 1.5);
      quietestEffect = std::min(quietestEffect, loudest);
      loudestEffect = std::max(loudestEffect, loudest);
    }
  }
  // Tighter than the check on each effect: two effects at +1.5 and -1.5 from the target both pass
  // there, yet are 3 apart and fail here.
  EXPECT_LT(loudestEffect - quietestEffect, 2.5);
  EXPECT_LT(musicMean, quietestEffect - 4);
  EXPECT_LT(musicLoudest, loudestEffect);
}

// The music is a loop: its last and first seconds are as full as the rest, with no fade between.
TEST(SoundFiles, MusicEndsAsFullAsItBegins) {
  for (const soundgen::Recording& rec : soundgen::kRecordings) {
    if (!rec.music) continue;
    Decoded d = Decode(rec);
    const size_t second = 2 * soundgen::kRate;
    // The spans only view d.stereo, and first() and last() need at least `second` floats in it.
    std::span<const float> all(d.stereo), head = all.first(second), tail = all.last(second);
    double mean = soundgen::MeanLoudness(all, soundgen::kRate);
    EXPECT_NEAR(soundgen::MeanLoudness(head, soundgen::kRate), mean, 6);
    EXPECT_NEAR(soundgen::MeanLoudness(tail, soundgen::kRate), mean, 6);
  }
}

}  // namespace
