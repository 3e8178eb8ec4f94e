// The fire: bands, sparks and their order, probed on real frames.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <vector>

#include "background/background.h"
#include "support/headless.h"

using namespace testsupport;

namespace {

constexpr double kPi = std::numbers::pi;

// Orange at opacity a over black.
uint32_t Fire(double a) {
  return (static_cast<uint32_t>(std::lround(255 * a)) << 16) | (static_cast<uint32_t>(std::lround(0x50 * a)) << 8);
}
double Layers(int n) { return 1 - std::pow(0.7, n); }

// Every spark far off screen so that only the bands show.
void HideSparks() {
  for (int k = 0; k < background::fireNum; ++k) background::hinoX[k] = -1000;
}

// The plain drawing: six full bands, the sparks after the fourth.
void PlainFire(platform::Image* screen, double t) {
  for (int i = 0; i < 6; ++i) {
    background::FireSize(screen, 10.0f * (i + 1), t, background::standerdFireColor);
    if (i == 3) {
      for (int k = 0; k < background::fireNum; ++k) background::Hinoko(screen, k, t);
    }
  }
}

}  // namespace

TEST(Fire, BandsAtTheirLowestAndHighest) {
  StartHeadless();
  HideSparks();
  struct Case {
    double t;
    double heightPerSize;  // a band of size s is s * this tall
  };
  for (Case c : {Case{100 * kPi * 2, 1}, Case{100 * kPi * 3.5, 6}}) {
    SCOPED_TRACE(c.t);
    BeginFrame();
    background::BackFire(platform::Screen(), c.t);
    // The band of size s covers rows from 480 - s * h down; n bands overlap at a row.
    for (int size = 10; size <= 60; size += 10) {
      const int top = 480 - static_cast<int>(std::lround(size * c.heightPerSize));
      const int covering = 7 - size / 10;
      EXPECT_TRUE(Near(Probe(100, top), Fire(Layers(covering)))) << "size " << size;
      if (size == 60) {
        EXPECT_EQ(Probe(100, top - 1), 0u);
      }
    }
    EXPECT_TRUE(Near(Probe(639, 479), Fire(Layers(6))));
  }
}

TEST(Fire, StripsDrawTheSamePictureAsSixBands) {
  StartHeadless();
  background::Init();
  // Frames in which no spark reaches the top, so drawing twice renews nothing.
  for (double t : {1.0, 157.0, 400.0, 1000.0}) {
    SCOPED_TRACE(t);
    BeginFrame();
    PlainFire(platform::Screen(), t);
    std::vector<uint8_t> plain = platform::ReadPixels(platform::Screen(), 0, 0, 640, 480);
    BeginFrame();
    background::BackFire(platform::Screen(), t);
    std::vector<uint8_t> strips = platform::ReadPixels(platform::Screen(), 0, 0, 640, 480);
    int worst = 0;
    for (size_t i = 0; i < plain.size(); ++i) worst = std::max(worst, std::abs(int{plain[i]} - int{strips[i]}));
    EXPECT_LE(worst, 2);
  }
}

TEST(Fire, SparksLieUnderTheTwoLargestBands) {
  StartHeadless();
  HideSparks();
  background::hinoX[0] = 320;
  background::hinoSz[0] = 5;
  // t = 157: the bands near their highest (tops 420, 360, 300, 240, 180, 120); spark 0 has
  // climbed 157 pixels: centre (320 + 50 sin(0.785), 333), alpha 323 / 480.
  BeginFrame();
  background::BackFire(platform::Screen(), 157);
  const double x = 320 + 50 * std::sin(157.0 / 200);
  const double a = 323.0 / 480;
  const double under = Layers(2);  // the bands of size 30 and 40
  auto mix = [&](double spark, double band) {
    double c = spark * a + band * under * (1 - a);
    return std::lround(c * 0.49 + band * 0.51);  // then the bands of size 50 and 60
  };
  const uint32_t want = (static_cast<uint32_t>(mix(255, 255)) << 16) | (static_cast<uint32_t>(mix(0xd0, 0x50)) << 8);
  EXPECT_TRUE(Near(Probe(static_cast<int>(x), 333), want, 3)) << std::hex << Probe(static_cast<int>(x), 333);
  // Beside the spark, only the bands.
  EXPECT_TRUE(Near(Probe(static_cast<int>(x) + 20, 333), Fire(Layers(4))));
}

TEST(Fire, SparksStartOneEveryFiftyFrames) {
  StartHeadless();
  // Base x chosen so that in frame 60 spark k stands at x = 10.5 + 21 k, well apart.
  auto sway = [](int k) { return 50 * std::sin(60.0 / 200 + 100.0 * k); };
  for (int k = 0; k < background::fireNum; ++k) {
    background::hinoX[k] = 10.5 + 21 * k - sway(k);
    background::hinoSz[k] = 5;
  }
  // Frame 60: spark 0 has climbed 60 pixels, spark 1 10 (its disc reaches the bottom row), the
  // others still wait with their centres at y 490, out of sight.
  BeginFrame();
  background::BackFire(platform::Screen(), 60);
  auto x = [](int k) { return 10 + 21 * k; };
  EXPECT_FALSE(Near(Probe(x(1), 479), Fire(Layers(6)), 4));
  for (int k = 2; k < background::fireNum; ++k) {
    EXPECT_TRUE(Near(Probe(x(k), 479), Fire(Layers(6)))) << k;
  }
  EXPECT_EQ(background::WaveHinoko(1, 0, 490), 1);
  EXPECT_EQ(background::WaveHinoko(1, 50, 490), 0);
  EXPECT_EQ(background::WaveHinoko(1451, 1450, 490), 1);
  EXPECT_EQ(background::WaveHinoko(1000, 0, 490), 20);
}

TEST(Fire, SparkIsRenewedAtTheTop) {
  StartHeadless();
  background::hinoX[0] = -5000;
  background::hinoSz[0] = 9;
  BeginFrame();
  background::Hinoko(platform::Screen(), 0, 480);  // yy = 0: not yet
  EXPECT_EQ(background::hinoX[0], -5000);
  background::Hinoko(platform::Screen(), 0, 485);  // yy = -5: a new base x and radius
  EXPECT_GE(background::hinoX[0], 0);
  EXPECT_LT(background::hinoX[0], 640);
  EXPECT_GE(background::hinoSz[0], 2);
  EXPECT_LE(background::hinoSz[0], 5);
}

TEST(Fire, StartUpPlacesEverySpark) {
  std::set<float> sizes;
  for (int round = 0; round < 20; ++round) {
    background::Init();
    for (int k = 0; k < background::fireNum; ++k) {
      ASSERT_GE(background::hinoX[k], 0);
      ASSERT_LT(background::hinoX[k], 640);
      ASSERT_EQ(background::hinoX[k], std::floor(background::hinoX[k]));
      sizes.insert(background::hinoSz[k]);
    }
  }
  EXPECT_EQ(sizes, (std::set<float>{2, 3, 4, 5}));
}
