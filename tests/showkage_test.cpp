// The glow shader Grad, its placement, and the glow computed on the processor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "show/showkage/showkage.h"
#include "support/headless.h"

using namespace testsupport;

namespace {

// Premultiplied RGBA bytes with runs of equal alpha, fully transparent and fully opaque
// stretches, and some colour in every visible texel.
std::vector<uint8_t> TestPixels(int w, int h, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    int x = 0;
    while (x < w) {
      int len = 1 + static_cast<int>(rng() % 5);
      int kind = static_cast<int>(rng() % 4);
      uint8_t a = kind == 0 ? 0 : kind == 1 ? 255 : static_cast<uint8_t>(rng() % 256);
      for (int e = std::min(w, x + len); x < e; ++x) {
        uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
        for (int ch = 0; ch < 3; ++ch) p[ch] = a == 0 ? 0 : static_cast<uint8_t>(rng() % (a + 1));
        p[3] = a;
      }
    }
  }
  return px;
}

// The glow as the shader computes it, sample by sample, at source position (px, py).
void DirectGlow(const std::vector<uint8_t>& img, int w, int h, double width, double px, double py, double out[4]) {
  auto texel = [&](double x, double y, double c[4]) {
    int tx = static_cast<int>(std::floor(x)), ty = static_cast<int>(std::floor(y));
    for (int ch = 0; ch < 4; ++ch) {
      c[ch] = (tx < 0 || ty < 0 || tx >= w || ty >= h) ? 0 : img[(static_cast<size_t>(ty) * w + tx) * 4 + ch] / 255.0;
    }
  };
  texel(px, py, out);
  double k = 0;
  const double first = std::max(-width, -1000.0);
  for (int row = 0; row < 2001 && first + row < width; ++row) {
    for (int col = 0; col < 2001 && first + col < width; ++col) {
      double s[4];
      texel(px + first + col, py + first + row, s);
      k += 1;
      for (int ch = 0; ch < 3; ++ch) out[ch] += (s[ch] - out[ch]) / k;
      out[3] = std::min(out[3] + s[3] / k, 1.0);
    }
  }
}

int Byte(double v) { return static_cast<int>(std::lround(v * 255)); }

// Draws `source` through Grad at scale 1 with its top-left at (0, 0) of a target of its size.
std::vector<uint8_t> ThroughGrad(platform::Image* source, float width) {
  int w = platform::ImageWidth(source), h = platform::ImageHeight(source);
  OwnedImage target(platform::NewImage(w, h));
  showkage::KageOptions op = showkage::StdShowOptKage(source, 1, w / 2.0, h / 2.0, 0, 1, false, 1, 1);
  showkage::KageOptGrad(op, source, width);
  showkage::ShowImgKage(target.get(), op, showkage::Grad, source);
  return platform::ReadPixels(target.get(), 0, 0, w, h);
}

}  // namespace

TEST(GradOnProcessor, MatchesTheSampleBySampleGlow) {
  const int w = 23, h = 17;
  std::vector<uint8_t> img = TestPixels(w, h, 7);
  for (int width : {1, 3, 6, 12}) {
    std::vector<uint8_t> glow = showkage::GradPixels(img, w, h, width);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        double want[4];
        DirectGlow(img, w, h, width, x + 0.5, y + 0.5, want);
        for (int ch = 0; ch < 4; ++ch) {
          ASSERT_NEAR(glow[(static_cast<size_t>(y) * w + x) * 4 + ch], Byte(want[ch]), 1)
              << "width " << width << " at " << x << "," << y << " channel " << ch;
        }
      }
    }
  }
}

TEST(GradOnProcessor, WidthZeroOrLessKeepsTheImage) {
  std::vector<uint8_t> img = TestPixels(9, 5, 3);
  EXPECT_EQ(showkage::GradPixels(img, 9, 5, 0), img);
  EXPECT_EQ(showkage::GradPixels(img, 9, 5, -4), img);
}

TEST(GradShader, FollowsTheSampleBySampleGlow) {
  StartHeadless();
  showkage::LoadAllKage();
  ASSERT_NE(showkage::Grad, nullptr);
  const int w = 40, h = 36;
  std::vector<uint8_t> straight = TestPixels(w, h, 11);
  // NewImageRGBA takes straight alpha; keep only colours that survive the round trip exactly.
  for (size_t i = 0; i < straight.size(); i += 4) {
    for (int ch = 0; ch < 3; ++ch) straight[i + ch] = straight[i + 3] == 0 ? 0 : 255 - straight[i + ch] % 64;
  }
  OwnedImage sourceImage(platform::NewImageRGBA(w, h, straight.data()));
  platform::Image* source = sourceImage.get();
  std::vector<uint8_t> stored = platform::ReadPixels(source, 0, 0, w, h);

  // 30.5 is not whole: 61 offsets, -30.5 to 29.5, and most samples fall outside the image.
  for (float width : {3.0f, 30.0f, 30.5f}) {
    std::vector<uint8_t> got = ThroughGrad(source, width);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        double want[4];
        DirectGlow(stored, w, h, width, x + 0.5, y + 0.5, want);
        for (int ch = 0; ch < 4; ++ch) {
          ASSERT_NEAR(got[(static_cast<size_t>(y) * w + x) * 4 + ch], Byte(want[ch]), 1)
              << "width " << width << " at " << x << "," << y << " channel " << ch;
        }
      }
    }
  }
}

TEST(GradShader, NonWholeWidthTakesOneMoreOffset) {
  StartHeadless();
  showkage::LoadAllKage();
  // A single opaque column: at its own texel the mean is (window rows inside) / (offsets squared).
  std::vector<uint8_t> px(1 * 100 * 4, 255);
  OwnedImage columnImage(platform::NewImageRGBA(1, 100, px.data()));
  platform::Image* column = columnImage.get();
  std::vector<uint8_t> whole = ThroughGrad(column, 3.0f);
  std::vector<uint8_t> half = ThroughGrad(column, 3.5f);
  const size_t mid = 50 * 4;
  EXPECT_NEAR(whole[mid], std::lround(255.0 * 6 / 36), 1);  // 6 of 6 x 6 samples inside
  EXPECT_NEAR(half[mid], std::lround(255.0 * 7 / 49), 1);   // 7 of 7 x 7
}

TEST(GradShader, OutsideSamplesAreTransparentBlack) {
  StartHeadless();
  showkage::LoadAllKage();
  std::vector<uint8_t> white(8 * 8 * 4, 255);
  OwnedImage squareImage(platform::NewImageRGBA(8, 8, white.data()));
  platform::Image* square = squareImage.get();
  std::vector<uint8_t> got = ThroughGrad(square, 2);
  // The corner texel's 4 x 4 window holds 4 texels of the image: a quarter of white, and the
  // centre's own alpha keeps it opaque.
  EXPECT_NEAR(got[0], 64, 1);
  EXPECT_EQ(got[3], 255);
  // Inside, every sample is white.
  const size_t in = (4 * 8 + 4) * 4;
  EXPECT_EQ(got[in], 255);
  EXPECT_EQ(got[in + 3], 255);

  // Nothing visible anywhere: the output stays transparent.
  std::vector<uint8_t> clear(8 * 8 * 4, 0);
  OwnedImage blank(platform::NewImageRGBA(8, 8, clear.data()));
  std::vector<uint8_t> none = ThroughGrad(blank.get(), 2);
  EXPECT_TRUE(std::all_of(none.begin(), none.end(), [](uint8_t v) { return v == 0; }));
}

TEST(GradShader, WidthZeroOrLessDrawsTheSourceUnchanged) {
  StartHeadless();
  showkage::LoadAllKage();
  std::vector<uint8_t> straight = TestPixels(12, 10, 5);
  for (size_t i = 0; i < straight.size(); i += 4) {
    for (int ch = 0; ch < 3; ++ch) straight[i + ch] = straight[i + 3] == 0 ? 0 : 255;
  }
  OwnedImage sourceImage(platform::NewImageRGBA(12, 10, straight.data()));
  platform::Image* source = sourceImage.get();
  std::vector<uint8_t> stored = platform::ReadPixels(source, 0, 0, 12, 10);
  EXPECT_EQ(ThroughGrad(source, 0), stored);
  EXPECT_EQ(ThroughGrad(source, -2.5f), stored);
}

TEST(GradShader, PlacementCentresAndScalesTheRectangle) {
  StartHeadless();
  showkage::LoadAllKage();
  std::vector<uint8_t> white(100 * 60 * 4, 255);
  OwnedImage sourceImage(platform::NewImageRGBA(100, 60, white.data()));
  platform::Image* source = sourceImage.get();
  BeginFrame();
  showkage::KageOptions op = showkage::StdShowOptKage(source, 0.5, 320, 230, 0, 0.2, false, 1, 1);
  showkage::ShowImgKage(platform::Screen(), showkage::KageOptGrad(op, source, 0), showkage::Grad, source);
  // 50 x 30 pixels centred on (320, 230); the alpha argument changes nothing.
  EXPECT_EQ(Probe(295, 215), 0xffffffu);
  EXPECT_EQ(Probe(344, 244), 0xffffffu);
  EXPECT_EQ(Probe(294, 230), 0x000000u);
  EXPECT_EQ(Probe(345, 230), 0x000000u);
  EXPECT_EQ(Probe(320, 214), 0x000000u);
  EXPECT_EQ(Probe(320, 245), 0x000000u);
}

TEST(GradShader, KageOptGradHoldsOnlyTheWidth) {
  showkage::KageOptions op;
  op.uniforms.emplace_back("Other", 2.0f);
  showkage::KageOptions& same = showkage::KageOptGrad(op, nullptr, 30);
  EXPECT_EQ(&same, &op);
  ASSERT_EQ(op.uniforms.size(), 1u);
  EXPECT_EQ(op.uniforms[0].first, "Width");
  EXPECT_EQ(op.uniforms[0].second, 30.0f);
}

TEST(LoadKage, EmptiesTheSourceAfterCompiling) {
  StartHeadless();
  platform::Shader* slot = nullptr;
  std::string source = "void main() { FragColor = vec4(1.0); }\n";
  showkage::LoadKage(&slot, &source);
  EXPECT_NE(slot, nullptr);
  EXPECT_TRUE(source.empty());
  // No source: nothing to compile, the slot stays as it is.
  platform::Shader* before = slot;
  showkage::LoadKage(&slot, &source);
  EXPECT_EQ(slot, before);
  platform::FreeShader(slot);
}

TEST(LoadKageDeathTest, RejectedSourceEndsTheProgramWithTheCompilerText) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        StartHeadless();
        platform::Shader* slot = nullptr;
        std::string source = "void main() { FragColor = undeclared_thing; }\n";
        showkage::LoadKage(&slot, &source);
      },
      testing::ExitedWithCode(1), "^[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9:]{8} .*undeclared_thing");
}
