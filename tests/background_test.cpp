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
    // Each band's top edge: one more layer of orange from there down, nothing above the largest.
    for (int size = 10; size <= 60; size += 10) {
      const int top = 480 - static_cast<int>(std::lround(size * c.heightPerSize));
      const uint32_t on = Probe(100, top), above = Probe(100, top - 1);
      EXPECT_GT(Red(on), Red(above) + 10) << "size " << size;
      EXPECT_GT(Red(on), Green(on)) << "size " << size;
      EXPECT_EQ(Blue(on), 0) << "size " << size;
      if (size == 60) {
        EXPECT_EQ(above, 0u);
      }
    }
    // The bands are level: the bottom row is one colour from side to side.
    EXPECT_TRUE(Near(Probe(639, 479), Probe(0, 479)));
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
  // climbed 157 pixels, to y 333, between the tops of the fourth and the fifth band.
  const int x = static_cast<int>(320 + 50 * std::sin(157.0 / 200)), y = 333;
  BeginFrame();
  background::BackFire(platform::Screen(), 157);
  const uint32_t fire = Probe(x, y), beside = Probe(x + 20, y);
  // The same spark drawn over all six bands instead.
  BeginFrame();
  for (int i = 0; i < 6; ++i) background::FireSize(platform::Screen(), 10.0f * (i + 1), 157, background::standerdFireColor);
  background::Hinoko(platform::Screen(), 0, 157);
  const uint32_t onTop = Probe(x, y);
  // The spark shows (yellower than the bands beside it), but veiled by the bands drawn after it.
  EXPECT_GT(Green(fire), Green(beside) + 20) << std::hex << fire << " beside " << beside;
  EXPECT_GT(Green(onTop), Green(fire) + 20) << std::hex << onTop << " under the bands " << fire;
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
  std::vector<uint32_t> bottom;
  for (int k = 0; k < background::fireNum; ++k) bottom.push_back(Probe(x(k), 479));
  // The bands alone, for comparison.
  HideSparks();
  BeginFrame();
  background::BackFire(platform::Screen(), 60);
  const uint32_t bands = Probe(x(1), 479);
  EXPECT_FALSE(Near(bottom[1], bands, 4));
  for (int k = 2; k < background::fireNum; ++k) EXPECT_TRUE(Near(bottom[k], bands)) << k;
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
