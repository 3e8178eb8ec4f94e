// The drawing layer through real OpenGL: fills, strokes, images, text and the screen mapping,
// probed at pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <string>
#include <utility>

#include "fontctrl/fontctrl.h"
#include "platform/window/window.h"
#include "platform/gpu/gl.h"
#include "platform/gpu/gpu.h"
#include "show/show.h"
#include "support/headless.h"

using namespace testsupport;
using platform::Screen;

namespace {

constexpr uint32_t kBlack = 0x000000, kRed = 0xff0000, kWhite = 0xffffff;

void FillPath(const show::Path& p, int64_t color = kRed, double alpha = 1) {
  show::ShowPathStd(Screen(), p, true, 0, color, alpha, false);
}
void StrokePath(const show::Path& p, float width, int64_t color = kRed) {
  show::ShowPathStd(Screen(), p, false, width, color, 1, false);
}

struct Probe_ {
  int x, y;
  uint32_t want;
};
void ExpectPixels(std::initializer_list<Probe_> probes) {
  for (const auto& p : probes) {
    EXPECT_EQ(Probe(p.x, p.y), p.want) << "at (" << p.x << ", " << p.y << ")";
  }
}

// The thin four-pointed star: 800 points, deeply concave between its arms.
std::pair<float, float> Star(float t, float ox, float oy) {
  auto d = [](double v) { return 1 - std::sqrt(std::fabs(v - 200) / 200); };
  if (t <= 400) return {ox + t, oy + 200 + 200 * static_cast<float>(d(t) * d(t))};
  float u = 800 - t;
  return {ox + u, oy + 200 - 200 * static_cast<float>(d(u) * d(u))};
}

}  // namespace

TEST(Fill, ConcaveAndSelfIntersectingOutlinesFollowEvenOdd) {
  StartHeadless();
  BeginFrame();
  FillPath(show::FunctionPath([](float t) { return Star(t, 0, 0); }, 0, 800, 1));
  // A five-pointed star drawn through every second corner crosses itself: its middle
  // pentagon is covered twice and stays empty.
  show::Path pentagram;
  for (int i = 0; i < 5; ++i) {
    double a = -M_PI / 2 + i * 4 * M_PI / 5;
    float x = static_cast<float>(500 + 100 * std::cos(a)), y = static_cast<float>(240 + 100 * std::sin(a));
    if (i == 0) pentagram.MoveTo(x, y); else pentagram.LineTo(x, y);
  }
  pentagram.Close();
  FillPath(pentagram, kWhite);
  ExpectPixels({
      {200, 200, kRed},   // star centre
      {40, 200, kRed},    // left arm near its tip
      {200, 40, kRed},    // top arm
      {100, 210, kRed},   // inside the arm at x = 100 (it is ~17 px thick there)
      {100, 230, kBlack},  // between two arms
      {300, 100, kBlack},
      {500, 240, kBlack},  // the pentagram's doubly covered middle
      {500, 150, kWhite},  // its top point
  });
}

// The window's stencil holds anything after a swap, as far as OpenGL promises; an even-odd fill
// must not depend on it being zero.
TEST(Fill, EvenOddIgnoresWhateverTheWindowsStencilHeld) {
  StartHeadless();
  platform::FlushDrawing();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDisable(GL_SCISSOR_TEST);
  glStencilMask(0xff);
  glClearStencil(0x5a);
  glClear(GL_STENCIL_BUFFER_BIT);
  BeginFrame();
  FillPath(show::FunctionPath([](float t) { return Star(t, 0, 0); }, 0, 800, 1));
  ExpectPixels({{200, 200, kRed}, {40, 200, kRed}, {100, 230, kBlack}, {300, 100, kBlack}, {350, 350, kBlack}});
}

TEST(Fill, BoxesCapsulesAndInvisibleFills) {
  StartHeadless();
  BeginFrame();
  FillPath(show::BoxPath(137, 53, 123, 53));  // corners given swapped
  FillPath(show::ArcBoxPath(595, 625, 140, 200, 15), kWhite);  // the 30-wide direction key
  FillPath(show::BoxPath(300, 400, 300, 400), kWhite, 0);      // alpha 0 leaves what is under it
  FillPath(show::CirclePath(450, 350, 20, 0, 2 * static_cast<float>(M_PI)), kWhite);
  ExpectPixels({
      {53, 53, kRed}, {136, 122, kRed}, {137, 100, kBlack}, {100, 123, kBlack}, {52, 60, kBlack},
      {610, 141, kWhite}, {610, 170, kWhite}, {596, 170, kWhite},
      {596, 141, kBlack}, {624, 199, kBlack},  // the rounded ends cut the corners
      {350, 350, kBlack},
      {450, 350, kWhite}, {469, 350, kWhite}, {471, 350, kBlack}, {450, 331, kWhite}, {464, 364, kBlack},
  });
}

TEST(Stroke, WidthRoundJoinsAndFlatEnds) {
  StartHeadless();
  BeginFrame();
  show::Path line;
  line.MoveTo(100, 300);
  line.LineTo(200, 300);
  StrokePath(line, 10);
  StrokePath(show::BoxPath(100, 200, 100, 200), 10, kWhite);
  StrokePath(show::CrossPath(400, 300, 100, 100), 10);
  ExpectPixels({
      {150, 295, kRed}, {150, 304, kRed}, {150, 294, kBlack}, {150, 305, kBlack},  // 10 wide
      {100, 300, kRed}, {99, 300, kBlack}, {199, 300, kRed}, {200, 300, kBlack},    // flat ends
      {97, 97, kWhite},   // the join rounds the box's outer corner...
      {95, 95, kBlack},   // ...where a mitre would have filled
      {150, 150, kBlack},
      // The cross: its first diagonal (upper left to lower right) ends flat, the second, closed
      // one (lower left to upper right) turns back on itself with round ends.
      {347, 247, kBlack}, {452, 352, kBlack},
      {347, 352, kRed}, {452, 247, kRed},
  });
}

TEST(Image, HalfScaleCoversHalfTheSize) {
  StartHeadless();
  std::vector<uint8_t> rgba(100 * 60 * 4, 255);  // opaque white 100 x 60
  OwnedImage img(platform::NewImageRGBA(100, 60, rgba.data()));
  BeginFrame();
  show::ShowImgStd(Screen(), img.get(), 0.5, 320, 230, 0, false, 1, 1, 1);
  show::ShowImgStd(Screen(), img.get(), 0.5, 100, 100, 0, false, 1, 1, 0.5);
  ExpectPixels({
      {295, 215, kWhite}, {344, 244, kWhite}, {294, 230, kBlack}, {345, 230, kBlack},
      {320, 214, kBlack}, {320, 245, kBlack},
  });
  EXPECT_TRUE(Near(Probe(100, 100), 0x808080));  // alpha 0.5 halves colour and alpha
}

TEST(Text, BaselineOneAscentBelowTopAndColour) {
  StartHeadlessWithFonts();
  BeginFrame();
  show::PrintShowStd(Screen(), "I\nI", fontctrl::GigaF, 100, 100, 60, 0xffff00, 1);
  show::PrintShowOrg(Screen(), "I", fontctrl::GigaF, 300, 100, 1);
  const int baseline = static_cast<int>(std::lround(100 + platform::FaceAscent(fontctrl::GigaF)));
  EXPECT_NEAR(platform::FaceAscent(fontctrl::GigaF), 45 * 1.16, 45 * 0.1);
  // Find the stem's column, then check its bottom sits on the baseline.
  int stem = -1;
  for (int x = 100; x < 130 && stem < 0; ++x) {
    if (Probe(x, baseline - 10) == 0xffff00) stem = x;
  }
  ASSERT_GE(stem, 0) << "no opaque yellow stem";
  EXPECT_EQ(Probe(stem + 1, baseline - 2), 0xffff00u);
  EXPECT_EQ(Probe(stem + 1, baseline + 1), kBlack);
  EXPECT_EQ(Probe(stem + 1, baseline + 60 - 2), 0xffff00u);  // the second line, lineSpace below
  EXPECT_EQ(Probe(stem + 201, baseline - 2), kWhite);         // same place, default white
  EXPECT_EQ(Probe(stem + 1, 100 - 1), kBlack);               // nothing above the box's top
}

// Counts the lit pixels of a text drawn alone, and returns its picture.
static std::vector<uint8_t> Render(const char* text, int* lit) {
  BeginFrame();
  show::PrintShowOrg(Screen(), text, fontctrl::GigaF, 10, 10, 1);
  std::vector<uint8_t> px = platform::ReadPixels(Screen(), 0, 0, 200, 80);
  *lit = 0;
  for (size_t i = 0; i < px.size(); i += 4) *lit += px[i] > 128;
  return px;
}

TEST(Text, FullWidthLettersAndRareKanjiHaveRealGlyphs) {
  StartHeadlessWithFonts();
  int missingLit = 0;
  // A private-use character no font has: the picture of a missing glyph.
  std::vector<uint8_t> missing = Render("\U0010FFFD", &missingLit);
  for (const char* text : {"Ｎ", "ｉ", "𠮷", "髙", "蓮"}) {
    int lit = 0;
    std::vector<uint8_t> got = Render(text, &lit);
    EXPECT_GT(lit, 40) << text;
    EXPECT_NE(got, missing) << text << " drew the missing-glyph box";
  }
}

// The browser's single page lays the fallback font after the first picture: a character only
// it has is blank until then, and drawn, not the blank kept, once the font is there.
TEST(Text, FallbackThatComesLaterIsUsedOnceItIsThere) {
  StartHeadlessWithFonts();
  static platform::Font* later = nullptr;
  static bool arrived = false;
  std::string error;
  platform::Font* primary = platform::ParseFont(show::RegularFontBytes(), &error);
  later = platform::ParseFont(show::FallbackFontBytes(), &error);
  ASSERT_TRUE(primary && later) << error;
  platform::Face* face = platform::NewFace(primary, [] { return arrived ? later : nullptr; }, 40, 72);
  auto lit = [&] {
    BeginFrame();
    show::PrintShowOrg(Screen(), "鷗", face, 10, 10, 1);  // a name's character M PLUS 1 lacks
    std::vector<uint8_t> px = platform::ReadPixels(Screen(), 0, 0, 200, 80);
    int n = 0;
    for (size_t i = 0; i < px.size(); i += 4) n += px[i] > 128;
    return n;
  };
  EXPECT_EQ(lit(), 0) << "drawn before its font came";
  arrived = true;
  EXPECT_GT(lit(), 40);
  platform::FreeFace(face);
  platform::FreeFont(later);
  platform::FreeFont(primary);
}

TEST(Mapping, LogicalScreenScalesUniformlyAndLetterboxes) {
  struct Case {
    int w, h;
    double scale, offX, offY;
  };
  for (Case c : {Case{640, 480, 1, 0, 0}, Case{1280, 960, 2, 0, 0}, Case{1920, 1080, 2.25, 240, 0},
                 Case{800, 1000, 1.25, 0, 200}}) {
    platform::ScreenMap m = platform::MapFor(c.w, c.h);
    EXPECT_DOUBLE_EQ(m.scale, c.scale);
    EXPECT_DOUBLE_EQ(m.offX, c.offX);
    EXPECT_DOUBLE_EQ(m.offY, c.offY);
    double lx, ly;
    EXPECT_TRUE(platform::DeviceToLogical(m, c.offX + 100.5 * c.scale, c.offY + 50.5 * c.scale, &lx, &ly));
    EXPECT_NEAR(lx, 100.5, 1e-9);
    EXPECT_NEAR(ly, 50.5, 1e-9);
    if (c.offX > 0) {
      EXPECT_FALSE(platform::DeviceToLogical(m, c.offX - 1, 10, &lx, &ly));
    }
    if (c.offY > 0) {
      EXPECT_FALSE(platform::DeviceToLogical(m, 10, c.offY - 1, &lx, &ly));
    }
  }
}

class DeviceSize : public testing::TestWithParam<std::pair<int, int>> {};

TEST_P(DeviceSize, ShapesAreRasterisedAtDevicePixels) {
  auto [w, h] = GetParam();
  StartHeadless(w, h);
  const platform::ScreenMap& m = platform::CurrentMap();
  ASSERT_EQ(m.deviceW, w);
  ASSERT_EQ(m.deviceH, h);
  BeginFrame();
  FillPath(show::BoxPath(-100, 740, -100, 580), 0x202020);  // overflows the picture
  FillPath(show::BoxPath(53, 137, 53, 123));
  auto dev = [&](double l, double off) { return static_cast<int>(off + l * m.scale); };
  EXPECT_EQ(Probe(dev(53, m.offX), dev(53, m.offY)), kRed);
  EXPECT_EQ(Probe(dev(137, m.offX) - 1, dev(123, m.offY) - 1), kRed);
  EXPECT_EQ(Probe(dev(137, m.offX), dev(100, m.offY)), 0x202020u);
  if (m.offX > 0) {
    EXPECT_EQ(Probe(static_cast<int>(m.offX) - 1, 100), kBlack);  // the bars stay black
  }
  EXPECT_EQ(Probe(w - 1, h - 1), m.offX > 0 ? kBlack : 0x202020u);
}

INSTANTIATE_TEST_SUITE_P(Mapping, DeviceSize,
                         testing::Values(std::pair{640, 480}, std::pair{1280, 960}, std::pair{1920, 1080}));

TEST(Image, ClearingASubImageLeavesTheRestOfItsParent) {
  StartHeadless();
  platform::Image* whole = platform::NewImage(8, 4);
  show::ShowPathStd(whole, show::BoxPath(0, 8, 0, 4), true, 0, kRed, 1, false);
  platform::Image* right = platform::SubImage(whole, 4, 0, 8, 4);
  platform::ClearImage(right);
  EXPECT_EQ(ProbeImage(whole, 1, 1), 0xffff0000u);
  EXPECT_EQ(ProbeImage(whole, 3, 3), 0xffff0000u);
  EXPECT_EQ(ProbeImage(whole, 4, 1), 0u);
  EXPECT_EQ(ProbeImage(whole, 7, 3), 0u);
  platform::FreeImage(right);
  platform::FreeImage(whole);
}

TEST(Fill, APathMovedFromIsEmptyAndUsable) {
  StartHeadless();
  show::Path a = show::BoxPath(10, 20, 10, 20);
  show::Path b(std::move(a));
  EXPECT_TRUE(a.Subpaths().empty());
  a.MoveTo(100, 100);
  a.LineTo(140, 100);
  a.LineTo(140, 140);
  a.Close();
  show::Path c;
  c.MoveTo(1, 1);
  c = std::move(a);
  EXPECT_TRUE(a.Subpaths().empty());
  a.MoveTo(200, 200);
  a.LineTo(240, 200);
  a.LineTo(240, 240);
  BeginFrame();
  FillPath(b);
  FillPath(c, kWhite);
  FillPath(a, 0x00ff00);
  ExpectPixels({{15, 15, kRed}, {135, 105, kWhite}, {235, 205, 0x00ff00}, {1, 1, kBlack}});
}

// One path of more points than 16-bit indices can count.
TEST(Fill, APathOfSeventyThousandPointsIsDrawnWhole) {
  StartHeadless();
  constexpr int kPoints = 70000;
  show::Path disc;
  for (int i = 0; i < kPoints; ++i) {
    const double a = 2 * M_PI * i / kPoints;
    const auto x = static_cast<float>(320 + 220 * std::cos(a)), y = static_cast<float>(240 + 220 * std::sin(a));
    if (i == 0) disc.MoveTo(x, y); else disc.LineTo(x, y);
  }
  disc.Close();
  ASSERT_GT(disc.Subpaths()[0].points.size(), 65536u);
  BeginFrame();
  FillPath(disc);
  StrokePath(disc, 6, kWhite);
  // Probes all round, the last sector included (angles grow clockwise on screen).
  for (double deg : {10.0, 100.0, 200.0, 300.0, 340.0, 355.0}) {
    const double a = deg * M_PI / 180;
    const int x = static_cast<int>(320 + 150 * std::cos(a)), y = static_cast<int>(240 + 150 * std::sin(a));
    EXPECT_EQ(Probe(x, y), kRed) << deg << " degrees";
    const int ex = static_cast<int>(std::lround(320 + 220 * std::cos(a)));
    const int ey = static_cast<int>(std::lround(240 + 220 * std::sin(a)));
    EXPECT_EQ(Probe(ex, ey), kWhite) << "the outline at " << deg << " degrees";
  }
  EXPECT_EQ(Probe(5, 5), kBlack);
}

// A font FreeType opens but cannot draw at the program's sizes: a bitmap font.
TEST(FontDeathTest, AFontThatCannotBeDrawnStopsStartUpWithTheDatedLine) {
  static const std::string bdf =
      "STARTFONT 2.1\nFONT -corvale-test-medium-r-normal--10-100-75-75-c-60-iso10646-1\nSIZE 10 75 75\n"
      "FONTBOUNDINGBOX 6 10 0 -2\nSTARTPROPERTIES 4\nFONT_ASCENT 8\nFONT_DESCENT 2\n"
      "CHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\nENDPROPERTIES\nCHARS 1\nSTARTCHAR A\n"
      "ENCODING 65\nSWIDTH 600 0\nDWIDTH 6 0\nBBX 6 10 0 -2\nBITMAP\n00\n30\n48\n84\n84\nFC\n84\n84\n00\n00\n"
      "ENDCHAR\nENDFONT\n";
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(bdf.data()), bdf.size());
  show::Face* face = nullptr;
  EXPECT_EXIT(show::GetNewFontBin(&face, bytes, 15, 72), testing::ExitedWithCode(1),
              "^[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} font: ");
  const std::string garbage = "not a font at all";
  EXPECT_EXIT(show::GetNewFontBin(&face, {reinterpret_cast<const uint8_t*>(garbage.data()), garbage.size()}, 15, 72),
              testing::ExitedWithCode(1), "^[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} font: ");
}
