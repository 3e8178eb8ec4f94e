// Hit tests, buttons and the two button styles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "collision/collision.h"
#include "fontctrl/fontctrl.h"
#include "input/sameinp/sameinp.h"
#include "platform/window/input.h"
#include "show/show.h"
#include "support/headless.h"
#include "visualio/button/button.h"
#include "visualio/convbutton/convbutton.h"

namespace {

using button::Button;
using button::MakeNewButton;
using testsupport::Near;
using testsupport::Probe;

constexpr double kPi = std::numbers::pi;

// A point on an edge or exactly on a corner counts as inside, and one unit further out does not.
// The half sizes 80 and 20 are added to and taken from the centre, giving 460 to 620 and 433 to
// 473. The row at x 459.9 shows that fractions are compared as they stand: rounding to 460 would
// turn that miss into a hit.
TEST(Collision, BoxColEdgesAndCornersCount) {
  struct Case {
    double x, y;
    bool inside;
  };
  // The 160 x 40 box at (540, 453): x 460..620, y 433..473.
  const Case cases[] = {
      {460, 433, true},  {620, 473, true},  {620, 433, true},  {460, 473, true}, {540, 453, true},
      {459, 453, false}, {621, 453, false}, {540, 432, false}, {540, 474, false}, {459.9, 433, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(collision::BoxCol(c.x, c.y, 540, 453, 160, 40, 0), c.inside) << c.x << ", " << c.y;
  }
  // Turned a quarter, the box stands upright: 40 wide, 160 high.
  EXPECT_TRUE(collision::BoxCol(540, 530, 540, 453, 160, 40, kPi / 2));
  // This point is 60 to the right of the centre. Unturned, the half width of 80 would take it in,
  // but the quarter turn leaves only 20 on that side.
  EXPECT_FALSE(collision::BoxCol(600, 453, 540, 453, 160, 40, kPi / 2));
}

// The two widths are measured square to the line, while the test point is compared along y, so
// each is divided by the cosine. At x 10 and a slope of pi / 4, the smaller side reaches 5 / cos =
// 7.07 from y 110, which puts the limit at 102.93. The rows at pi and 3 * pi have a cosine of -1,
// which must not swap the sides.
TEST(Collision, TubeColBandReachesOnDownwardsAndUndUpwards) {
  struct Case {
    double x, y, rad;
    bool inside;
  };
  // Line through (0, 100); 10 towards larger y, 5 towards smaller y, square to the line.
  const Case cases[] = {
      {50, 110, 0, true},      {50, 110.1, 0, false},  {50, 95, 0, true},    {50, 94.9, 0, false},
      {50, 110, kPi, true},    {50, 94.9, 3 * kPi, false},  // whole turns of pi are the same line
      {10, 124, kPi / 4, true}, {10, 125, kPi / 4, false},  // f = 110, on = 10 / cos = 14.14
      {10, 102.93, kPi / 4, true}, {10, 102.9, kPi / 4, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(collision::TubeCol(c.x, c.y, c.rad, 0, 100, 10, 5), c.inside) << c.x << ", " << c.y << " @" << c.rad;
  }
}

TEST(Button, NeverDrawnOrParkedIsHitNowhere) {
  const std::pair<float, float> sizes[] = {{400, 30}, {200, 60}, {160, 40}, {30, 60}, {60, 30}};
  for (auto [w, h] : sizes) {
    Button b = MakeNewButton(button::BoxS, w, h, 0xffffff, 1, false, 3, 0);
    EXPECT_EQ(b.mdx, button::DefaultLock);
    EXPECT_EQ(b.mdy, button::DefaultLock);
    b.mdx = 320;  // as if drawn, then parked again
    b.mdy = 240;
    EXPECT_TRUE(b.EnterM(320, 240));
    // Parking overwrites the centre set above, so the spot that was just hit must miss again.
    b.SetDefaultLock(button::DefaultLock);
    // Each whole pixel of the 640 x 480 screen is tried with the click given, so only the position
    // can make the result false. ASSERT stops at the first hit instead of reporting up to 307200
    // of them.
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) {
        ASSERT_FALSE(b.PushedM(x, y, true)) << w << "x" << h << " at " << x << ", " << y;
      }
    }
  }
}

// The pair holds entered first and pushed second. Around (610, 170) a 30 x 60 button covers x 595
// to 625 and y 140 to 200, so (596, 141) is inside by one pixel and (594, 170) outside by one. A
// click outside must leave both false.
TEST(Button, HitAreaIsTheBoundingBoxAndAPressNeedsTheClick) {
  Button arrow = MakeNewButton(button::UnSharpS, 30, 60, 0xffffff, 1, false, 3, 0xff0000);
  arrow.mdx = 610;
  arrow.mdy = 170;
  EXPECT_EQ(arrow.EnterAndPushedM(596, 141, true), std::make_pair(true, true));  // in a cut-off corner
  EXPECT_EQ(arrow.EnterAndPushedM(610, 170, false), std::make_pair(true, false));
  EXPECT_EQ(arrow.EnterAndPushedM(594, 170, true), std::make_pair(false, false));

  // The copy keeps the centre, so the miss can come only from the shape number.
  Button odd = arrow;
  odd.buttonShape = 2;  // no such shape: never hit
  EXPECT_EQ(odd.EnterAndPushedM(610, 170, true), std::make_pair(false, false));
}

// The points FunctionPath samples from the flame curve.
std::vector<std::pair<float, float>> Outline(float x, float y, float w, float h, float tmax) {
  std::vector<std::pair<float, float>> pts;
  auto f = convbutton::fireBox(x, y, w, h, 10, 100);
  // Only the calls to the lambda matter here: it records each point and hands it on, and the
  // finished path is dropped. Sampling starts at 0 in steps of 1, so the index in pts equals t.
  show::FunctionPath(
      [&](float t) {
        pts.push_back(f(t));
        return pts.back();
      },
      0, tmax, 1);
  return pts;
}

// With H = 40 the end of the range is 2 * 40 + 4 = 84, which is itself not sampled, so t runs from
// 0 to 83. The first two points are the top corners, and the two edges take 41 points each.
TEST(CoolButton, FlameOutlineOfTheNextButton) {
  const float W = 160, H = 40;
  // The curve takes half the width but the full height, hence 80 beside 40.
  const auto pts = Outline(540, 453, W / 2, H, 2 * H + 4);
  ASSERT_EQ(pts.size(), 84u);
  EXPECT_NEAR(pts[0].first, 464.82, 0.005);
  EXPECT_EQ(pts[0].second, 433);
  EXPECT_NEAR(pts[1].first, 615.18, 0.005);
  EXPECT_EQ(pts[1].second, 433);
  float lo = 1e9, hi = -1e9;
  for (auto [x, y] : pts) {
    lo = std::min(lo, x);
    hi = std::max(hi, x);
  }
  // The flame bulges past the plain box of 460 to 620 by 4.83 on either side, and both extremes
  // lie 84.83 from the centre.
  EXPECT_NEAR(lo, 455.17, 0.005);
  EXPECT_NEAR(hi, 624.83, 0.005);
  // Down the right edge from the top, the bottom right corner twice, up the left edge to top + 1.
  for (int s = 0; s < 40; ++s) EXPECT_EQ(pts[2 + s].second, 433 + s);
  EXPECT_EQ(pts[42], pts[43]);
  EXPECT_EQ(pts[42].second, 473);
  for (int r = 0; r < 40; ++r) EXPECT_EQ(pts[44 + r].second, 473 - r);
  EXPECT_GT(pts[2].first, 540);
  EXPECT_LT(pts[44].first, 540);
}

TEST(CoolButton, InnerOutlineOfTheStartButton) {
  const float W = 200, H = 60;
  const float h = 0.9f * H;
  // The exact product matters because it sets the number of samples: 2 * 54 + 4 = 112. The half
  // height of 27 then puts the first point at 380 - 27 = 353.
  EXPECT_EQ(h, 54);
  const auto pts = Outline(320, 380, 0.9f * W / 2, h, 2 * H * 0.9f + 4);
  EXPECT_EQ(pts.size(), 112u);
  EXPECT_EQ(pts[0].second, 353);
  EXPECT_EQ(pts.back().second, 354);
}

TEST(CoolButton, CurveOffTheSampledStepsGivesTheFirstCorner) {
  auto f = convbutton::fireBox(540, 453, 80, 40, 10, 100);
  const auto first = f(0);
  // -1 lies before the range, while 0.5, 1.5 and 43.5 fall between whole steps. A caller that
  // samples with another step would therefore get jumps back to the first corner.
  for (float t : {-1.0f, 0.5f, 1.5f, 2 + 40.5f + 1}) EXPECT_EQ(f(t), first) << t;
  // The wave climbs to pi / 2 and folds back, so 0.25 past the peak equals 0.25 before it. It
  // repeats after 2 * pi.
  EXPECT_NEAR(convbutton::triwave(kPi / 2 + 0.25f), kPi / 2 - 0.25, 1e-6);
  EXPECT_NEAR(convbutton::triwave(2 * kPi + 0.5f), 0.5f, 1e-6);
}

// ---- drawn ----

class ButtonDrawn : public ::testing::Test {
 protected:
  void SetUp() override { testsupport::StartHeadlessWithFonts(); }
  static void Frame() {
    testsupport::BeginFrame();
  }
  // A ground that is neither black nor white shows which pixels a button left alone.
  static void Grey() {
    show::ShowPathStd(platform::Screen(), show::BoxPath(0, 640, 0, 480), true, 0, 0x808080, 1, false);
  }
  // Clearing the whole input first keeps buttons or keys of an earlier test from leaking in. The
  // tick comes last so that it sees the new position.
  static void Mouse(int x, int y) {
    platform::Input() = {};
    platform::Input().mouseX = x;
    platform::Input().mouseY = y;
    sameinp::TickInput(false);
  }
};

// A width of 100 around x 320 puts the left edge at 270, where the second probe sits. Without a
// line the fill reaches that pixel, and alpha 0 hides the outline as well as the fill. The centre
// is stored even when nothing shows, so an invisible button can still be hit.
TEST_F(ButtonDrawn, DepictFillOutlineAndAlpha) {
  struct Case {
    const char* what;
    double alpha;
    float line;
    uint32_t centre, edge;
  };
  const Case cases[] = {
      {"fill and outline", 1, 3, 0xff0000, 0x0000ff},
      {"no outline", 1, 0, 0xff0000, 0xff0000},
      {"alpha 0", 0, 3, 0x808080, 0x808080},
  };
  for (const Case& c : cases) {
    Frame();
    Grey();
    Button b = MakeNewButton(button::BoxS, 100, 50, 0xff0000, c.alpha, false, c.line, 0x0000ff);
    b.Depict(platform::Screen(), 320, 240);
    EXPECT_EQ(b.mdx, 320);
    EXPECT_EQ(b.mdy, 240);
    EXPECT_TRUE(Near(Probe(320, 240), c.centre)) << c.what << std::hex << " " << Probe(320, 240);
    EXPECT_TRUE(Near(Probe(270, 240), c.edge)) << c.what << std::hex << " " << Probe(270, 240);
  }
}

TEST_F(ButtonDrawn, CoolButtonLayersAndHoverFromTheSecondFrame) {
  Button next = MakeNewButton(button::BoxS, 160, 40, 0xffffff, 1, false, 3, 0x000000);
  struct Spot {
    int x, y;
    uint32_t rest, hover;
  };
  const Spot spots[] = {
      {500, 453, 0xff6200, 0x635bff},  // inner
      {500, 434, 0xffff00, 0x44b7ff},  // middle, above the inner one
      {453, 464, 0x5eff00, 0xf8abff},  // outer, left band
      {627, 464, 0x5eff00, 0xf8abff},  // outer, right band
      {440, 453, 0x000000, 0x000000},  // outside
  };
  Mouse(540, 453);
  // First frame after creation: the centre is still parked, so no hover yet.
  for (bool hover : {false, true}) {
    Frame();
    // The hover test uses the centre stored by an earlier call, so the same Button object must
    // live across frames. The mouse does not move between the two passes.
    convbutton::CoolButton2(next, platform::Screen(), 540, 453, "次へ", fontctrl::SubF, 15, 0, 0, 0xffffff, 0, 0, 100,
                            10);
    for (const Spot& s : spots) {
      const uint32_t want = hover ? s.hover : s.rest;
      EXPECT_TRUE(Near(Probe(s.x, s.y), want))
          << "hover " << hover << " at " << s.x << "," << s.y << std::hex << ": " << Probe(s.x, s.y);
    }
  }
  EXPECT_EQ(next.buttonAlpha, 0);
  // The label, white, somewhere in its box from (525, 443).
  int brightest = 0;
  for (int y = 443; y < 461; ++y)
    for (int x = 525; x < 556; ++x) brightest = std::max(brightest, testsupport::Blue(Probe(x, y)));
  EXPECT_GT(brightest, 230);
}

// Each call draws with the colour chosen by the call before. The late start alone could come from
// the parked centre, but the third step, where the centre is known and the mouse has already left,
// still shows the hover colour.
TEST_F(ButtonDrawn, StandardButtonTakesTheHoverColourAFrameLate) {
  Button save = MakeNewButton(button::UnSharpS, 160, 40, 0x000000, 1, false, 0, 0);
  struct Step {
    int mouseX;
    uint32_t shown;
  };
  const Step steps[] = {
      {200, 0x000000},  // enters: still the rest colour
      {200, 0x635bff},
      {10, 0x635bff},  // leaves: the hover colour stays one frame
      {10, 0x000000},
  };
  for (const Step& s : steps) {
    Mouse(s.mouseX, 453);
    Frame();
    // Repainting the ground wipes the previous frame's button, so the corner probe, one pixel
    // inside the box at (120, 433), shows what this call left open.
    Grey();
    convbutton::StandardButton(save, platform::Screen(), 200, 453, "csvで保存", fontctrl::SubF, 15, 0x635bff, 0x000000,
                               0xffffff, 10, 0);
    EXPECT_TRUE(Near(Probe(130, 453), s.shown)) << s.mouseX << std::hex << " " << Probe(130, 453);
    EXPECT_TRUE(Near(Probe(121, 434), 0x808080)) << "rounded corner";
  }
}

TEST_F(ButtonDrawn, LabelCentredAsIfEveryCharacterWereFontSizeWide) {
  // "はじめる" on a button at (320, 380) has its top-left at (290, 370).
  Mouse(-10000, -10000);
  // Black without an outline matches the empty frame, so the label is all that can differ between
  // the two pictures.
  Button start = MakeNewButton(button::BoxS, 200, 60, 0x000000, 1, false, 0, 0);
  Frame();
  convbutton::StandardButton(start, platform::Screen(), 320, 380, "はじめる", fontctrl::SubF, 15, 0, 0, 0xffffff, 0, 0);
  const auto viaButton = platform::ReadPixels(platform::Screen(), 280, 360, 80, 40);
  Frame();
  // Four characters of 15 make 60, and 320 - 30 = 290. Counting the 12 UTF-8 bytes instead would
  // start the label at 230.
  show::PrintShowStd(platform::Screen(), "はじめる", fontctrl::SubF, 290, 370, 15, 0xffffff, 1);
  const auto plain = platform::ReadPixels(platform::Screen(), 280, 360, 80, 40);
  EXPECT_EQ(viaButton, plain);
  // Two blank pictures would be equal too, so something must have been drawn.
  EXPECT_NE(*std::max_element(plain.begin(), plain.end()), 0);
}

}  // namespace
