// The reveal: its colour walk, its frame counts, and real frames probed pixel by pixel.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "effects/effects.h"
#include "fontctrl/fontctrl.h"
#include "seats/seats.h"
#include "show/show.h"
#include "show/showkage/showkage.h"
#include "soundop/soundop.h"
#include "platform/base/random.h"
#include "support/headless.h"

using namespace testsupport;

namespace {

platform::Image* screen() { return platform::Screen(); }

uint32_t Rgb(int64_t code) { return static_cast<uint32_t>(code); }

// The screen at 640 x 480, the fonts, the reveal's images, and a classroom of 5 rows x 6 columns.
class Reveal : public ::testing::Test {
 protected:
  void SetUp() override {
    StartHeadlessWithFonts();
    effects::Finit(show::RegularFontBytes(), show::HeavyFontBytes());
    effects::Init();
    grid_.assign(5, std::vector<int64_t>(6, seats::pl));
    seats::LoadSeatsAtHere(grid_);
    seats::InitGetSeat();
  }

  // Starts a single reveal at (row, col) of the 5-row grid with the twist as given.
  static void Start(int row, int col, bool twist, const char* name = "あいう") {
    effects::LetsLottery(name, row, col, 4);
    effects::dummyLucky = twist;
  }

  // Draws single-reveal frames (on a black screen) until `until` holds before a frame.
  template <class Pred>
  static void RunUntil(int speed, Pred until) {
    for (int i = 0; i < 2000 && !until(); ++i) {
      BeginFrame();
      effects::LotteryView(screen(), 640, 480, speed);
    }
    ASSERT_TRUE(until());
  }

  // One frame over a white screen, so that black and translucent drawing shows.
  static void WhiteFrame(int speed) {
    BeginFrame();
    show::ShowPathStd(screen(), show::BoxPath(0, 640, 0, 480), true, 0, 0xffffff, 1, false);
    effects::LotteryView(screen(), 640, 480, speed);
  }

  static std::vector<uint8_t> Region(int x, int y, int w, int h) {
    return platform::ReadPixels(screen(), x, y, w, h);
  }
  // How many pixels of the region have exactly this colour.
  static int Count(int x, int y, int w, int h, uint32_t rgb) {
    std::vector<uint8_t> px = Region(x, y, w, h);
    int n = 0;
    for (size_t i = 0; i < px.size(); i += 4) {
      n += ((uint32_t{px[i]} << 16) | (uint32_t{px[i + 1]} << 8) | px[i + 2]) == rgb;
    }
    return n;
  }

  seats::Grid grid_;
};

}  // namespace

// ---- The colour walk ----

TEST(ColourWalk, RunsRoundTheHuesIn1525StepsSkippingTheCorners) {
  EXPECT_EQ(effects::RainBowRun(0), 0xff0000);
  EXPECT_EQ(effects::RainBowRun(1), 0xff0001);
  EXPECT_EQ(effects::RainBowRun(254), 0xff00fe);
  EXPECT_EQ(effects::RainBowRun(255), 0xfe00ff);  // magenta itself never occurs
  EXPECT_EQ(effects::RainBowRun(509), 0x0001ff);  // nor blue: two rules fire in that step
  EXPECT_EQ(effects::RainBowRun(1525), 0xff0000);
  std::set<int64_t> seen;
  for (unsigned h = 0; h < 1525; ++h) seen.insert(effects::RainBowRun(h));
  EXPECT_EQ(seen.size(), 1525u);
  for (int64_t corner : {0xff00ff, 0x0000ff, 0x00ffff, 0x00ff00, 0xffff00}) EXPECT_EQ(seen.count(corner), 0u);
}

TEST(ColourWalk, RainbowStepsItsOwnStateAndRainbowFuncLeavesItAlone) {
  effects::rawR = 255, effects::rawG = 0, effects::rawB = 0;
  EXPECT_EQ(effects::Rainbow(), 0xff0001);
  EXPECT_EQ(effects::Rainbow(), 0xff0002);
  EXPECT_EQ(effects::rainbowFunc(0), 0xff0001);
  EXPECT_EQ(effects::rainbowFunc(509), effects::RainBowRun(510));
  EXPECT_EQ(effects::Rainbow(), 0xff0003);
  int r = 255, g = 0, b = 0;
  for (int i = 0; i < 700; ++i) effects::rainbowAdd(r, g, b, 1);
  EXPECT_EQ(int64_t{r} * 0x10000 + g * 0x100 + b, effects::RainBowRun(700));
}

TEST(ColourWalk, BallColourTakes1525ValuesWithFiveTwiceAsLikely) {
  std::map<int64_t, int> counts;
  for (int x = 0; x < 1530; ++x) ++counts[effects::rainbowFunc(x)];
  EXPECT_EQ(counts.size(), 1525u);
  for (int64_t twice = 0xff0001; twice <= 0xff0005; ++twice) EXPECT_EQ(counts[twice], 2) << std::hex << twice;
  EXPECT_EQ(counts[0xff0000], 1);
  EXPECT_EQ(counts[0xff0006], 1);
}

// The sparks' places and sizes and the ball's colour: every value of the range comes up, none
// outside it, and a range of one value (or none) gives its start.
TEST(RandomFromClock, StaysInItsRangeAndReachesEveryValue) {
  std::set<int64_t> seen;
  for (int i = 0; i < 400; ++i) {
    int64_t v = platform::RandomFromClock(2, 6, 7777 + i);
    ASSERT_GE(v, 2);
    ASSERT_LT(v, 6);
    seen.insert(v);
  }
  EXPECT_EQ(seen.size(), 4u);
  EXPECT_EQ(platform::RandomFromClock(5, 5, 1), 5);
  EXPECT_EQ(platform::RandomFromClock(0, 1, 1), 0);
}

// ---- Shapes ----

TEST(Star, OutlineRunsThroughTheFourTips) {
  using P = std::pair<float, float>;
  EXPECT_EQ(effects::starPoint(0), P(0, 200));
  EXPECT_EQ(effects::starPoint(200), P(200, 400));
  EXPECT_EQ(effects::starPoint(400), P(400, 200));
  EXPECT_EQ(effects::starPoint(600), P(200, 0));
  EXPECT_EQ(effects::starPoint(799).first, 1.0f);
  // Thin arms: at x = 100 the outline is about 17 pixels from the centre line.
  EXPECT_NEAR(effects::starPoint(100).second, 217.16f, 0.01f);
  EXPECT_NEAR(effects::starPoint(700).second, 182.84f, 0.01f);
}

TEST(BallFall, FallsBouncesAndRests) {
  // speed 8: the 16th ball frame (index 15) is exactly at the resting height while falling.
  EXPECT_EQ(effects::ballFall(15, 8, 240, 120), 120.0f);
  EXPECT_EQ(effects::ballFall(29, 8, 240, 120), 232.0f);
  EXPECT_EQ(effects::ballFall(30, 8, 240, 120), 240.0f);  // bounces at the ground
  EXPECT_EQ(effects::ballFall(44, 8, 240, 120), 128.0f);
  EXPECT_EQ(effects::ballFall(45, 8, 240, 120), 120.0f);
  EXPECT_EQ(effects::ballFall(1000, 8, 240, 120), 120.0f);
}

TEST_F(Reveal, ImagesHoldTheDiscAndTheStar) {
  EXPECT_EQ(ProbeImage(effects::brightBall, 200, 200), 0xffffffffu);
  EXPECT_EQ(ProbeImage(effects::brightBall, 200, 102), 0xffffffffu);
  EXPECT_EQ(ProbeImage(effects::brightBall, 200, 97), 0u);
  EXPECT_EQ(ProbeImage(effects::brightBall, 300, 300), 0u);
  EXPECT_EQ(ProbeImage(effects::pekaa, 200, 200), 0xffffffffu);
  EXPECT_EQ(ProbeImage(effects::pekaa, 200, 30), 0xffffffffu);   // top arm
  EXPECT_EQ(ProbeImage(effects::pekaa, 370, 200), 0xffffffffu);  // right arm
  EXPECT_EQ(ProbeImage(effects::pekaa, 100, 190), 0xffffffffu);
  EXPECT_EQ(ProbeImage(effects::pekaa, 100, 178), 0u);
  EXPECT_EQ(ProbeImage(effects::pekaa, 100, 100), 0u);
  EXPECT_EQ(ProbeImage(effects::pekaa, 300, 300), 0u);
}

// The pale ball draws the disc's glow from an image computed once; Grad itself must agree.
TEST_F(Reveal, CachedGlowMatchesTheShader) {
  showkage::LoadAllKage();
  struct Place {
    double size, x, y;
  };
  for (Place p : {Place{20.0 / 75, 320, 120}, Place{20.0 / 75, 100.2, 200.1}, Place{0.5, 320.3, 240.1}}) {
    OwnedImage viaShaderImage(platform::NewImage(640, 480));
    OwnedImage viaCacheImage(platform::NewImage(640, 480));
    platform::Image* viaShader = viaShaderImage.get();
    platform::Image* viaCache = viaCacheImage.get();
    showkage::KageOptions op =
        showkage::StdShowOptKage(effects::brightBall, p.size, p.x, p.y, 0, 1, false, 1, 1);
    platform::DrawImage(viaCache, effects::BrightGlow(), op.geo, platform::ColorScale{});
    showkage::ShowImgKage(viaShader, showkage::KageOptGrad(op, effects::brightBall, 30), showkage::Grad,
                          effects::brightBall);
    std::vector<uint8_t> a = platform::ReadPixels(viaShader, 0, 0, 640, 480);
    std::vector<uint8_t> b = platform::ReadPixels(viaCache, 0, 0, 640, 480);
    int worst = 0, lit = 0;
    for (size_t i = 0; i < a.size(); ++i) {
      worst = std::max(worst, std::abs(int{a[i]} - int{b[i]}));
      lit += a[i] != 0;
    }
    EXPECT_LE(worst, 1) << "placement at " << p.x << "," << p.y;
    EXPECT_GT(lit, 1000);
  }
}

TEST(GlowCache, TheDiscsGlowIsWhiteInsideWithAGreyHalo) {
  StartHeadless();
  OwnedImage disc(platform::NewImage(400, 400));
  show::ShowPathStd(disc.get(), show::CirclePath(200, 200, 100, 0, 6.2831855f), true, 0, 0xffffff, 1, false);
  std::vector<uint8_t> px = platform::ReadPixels(disc.get(), 0, 0, 400, 400);
  std::vector<uint8_t> glow = showkage::GradPixels(px, 400, 400, 30);
  // Opaque white where the whole window lies in the disc; a grey, more opaque than bright, halo
  // outside the rim; nothing beyond 30 texels.
  EXPECT_EQ(glow[(200 * 400 + 200) * 4], 255);
  EXPECT_EQ(glow[(200 * 400 + 200) * 4 + 3], 255);
  const uint8_t* halo = &glow[(200 * 400 + 310) * 4];
  EXPECT_GT(halo[0], 0);
  EXPECT_GT(halo[3], halo[0]);
  EXPECT_EQ(glow[(200 * 400 + 331) * 4 + 3], 0);
}

// ---- Frame counts ----

namespace {

struct Counts {
  int name = 0, fall = 0, rise = 0, rest = 0, flash = 0, beforeTrue = 0, firstFlashLevel = -1;
  int lightInFall = 0;
};

// Runs GoingBall as the reveal-all does (or with the given speed) on a black screen, telling
// frames apart by the counters and the flash by the screen's corner.
Counts Sequence(int speed) {
  effects::InitBall();
  Counts c;
  for (int frame = 0; frame < 1000; ++frame) {
    const int np = effects::nameProg, bp = effects::ballProg, lp = effects::lightProg;
    BeginFrame();
    if (effects::GoingBall(platform::Screen(), "全開示", 640, 480, 240, 120, speed, true, false, false)) {
      c.beforeTrue = frame;
      break;
    }
    const int corner = Red(Probe(0, 0));
    if (corner > 0) {
      if (c.flash == 0) c.firstFlashLevel = corner;
      ++c.flash;
    }
    if (effects::nameProg != np) {
      ++c.name;
    } else if (bp * speed < 240) {
      ++c.fall;
      c.lightInFall += effects::lightProg != lp;
    } else if (effects::lightProg == lp) {
      ++c.rise;
    } else {
      ++c.rest;
    }
  }
  return c;
}

}  // namespace

TEST_F(Reveal, FrameCountsOfTheSequence) {
  struct Row {
    int speed, name, fall, rise, rest, flash, beforeTrue, firstA;
  };
  for (Row r : {Row{7, 100, 35, 17, 158, 115, 310, 7}, Row{8, 88, 30, 15, 137, 100, 270, 8},
                Row{13, 54, 19, 9, 85, 61, 167, 13}}) {
    SCOPED_TRACE("speed " + std::to_string(r.speed));
    Counts c = Sequence(r.speed);
    EXPECT_EQ(c.name, r.name);
    EXPECT_EQ(c.fall, r.fall);
    EXPECT_EQ(c.rise, r.rise);
    EXPECT_EQ(c.rest, r.rest);
    EXPECT_EQ(c.flash, r.flash);
    EXPECT_EQ(c.beforeTrue, r.beforeTrue);
    EXPECT_NEAR(c.firstFlashLevel, 255.0 * r.firstA / 600, 1);
    // Only at speed 8 does a falling height equal the resting one (its 16th ball frame).
    EXPECT_EQ(c.lightInFall, r.speed == 8 ? 1 : 0);
    // Once over, it stays over and draws nothing.
    BeginFrame();
    EXPECT_TRUE(effects::GoingBall(screen(), "全開示", 640, 480, 240, 120, r.speed, true, false, false));
    EXPECT_EQ(Probe(320, 120), 0u);
  }
}

TEST_F(Reveal, WedgeShowsThePromptAndEndsTheEffectOnTime) {
  for (auto [speed, prompt, end] : {std::tuple{8, 15, 22}, std::tuple{13, 10, 14}}) {
    SCOPED_TRACE("speed " + std::to_string(speed));
    Start(2, 3, false);
    EXPECT_FALSE(effects::CheckEffectEnd());
    RunUntil(speed, [] { return effects::runName > 0; });
    int firstPrompt = -1, firstEnd = -1;
    for (int wedge = 1; wedge <= 30; ++wedge) {
      // runName already counts the first wedge frame; draw the following ones and look.
      if (wedge > 1) {
        BeginFrame();
        effects::LotteryView(screen(), 640, 480, speed);
      }
      ASSERT_EQ(effects::runName, wedge);
      if (firstPrompt < 0 && Count(220, 432, 220, 16, 0xffffff) > 0) firstPrompt = wedge;
      if (firstEnd < 0 && effects::CheckEffectEnd()) firstEnd = wedge;
    }
    EXPECT_EQ(firstPrompt, prompt);
    EXPECT_EQ(firstEnd, end);
  }
}

TEST_F(Reveal, FinishedRevealDrawsNothing) {
  Start(0, 0, false);
  effects::Finish = true;
  BeginFrame();
  effects::LotteryView(screen(), 640, 480, 8);
  EXPECT_EQ(Count(0, 0, 640, 480, 0), 640 * 480);
  EXPECT_EQ(effects::nameProg, 0);
  effects::EffInit();
  EXPECT_TRUE(effects::Finish);
  EXPECT_TRUE(effects::CheckEffectEnd());
}

// ---- Real frames ----

TEST_F(Reveal, NameSlidesInOnADarkBandAndStops) {
  Start(1, 1, false, "あいう");
  WhiteFrame(8);  // nameProg 0: the text is far to the left
  EXPECT_TRUE(Near(Probe(5, 200), 0x333333));  // band: black at 0.8 over white
  EXPECT_EQ(Probe(5, 185), 0xffffffu);
  EXPECT_EQ(Probe(5, 291), 0xffffffu);
  RunUntil(8, [] { return effects::nameProg == 80; });
  WhiteFrame(8);
  // Stopped at 320 - 22 * 3 = 254: white glyphs right of it, none left of it.
  EXPECT_EQ(Count(200, 210, 54, 70, 0xffffff), 0);
  EXPECT_GT(Count(254, 210, 140, 70, 0xffffff), 50);
}

TEST_F(Reveal, PaleBallWithItsHalo) {
  Start(0, 2, false);
  RunUntil(8, [] { return effects::ballProg == 50; });  // resting, before the flash
  BeginFrame();
  effects::LotteryView(screen(), 640, 480, 8);
  EXPECT_EQ(Probe(320, 120), 0xebebebu);
  // The highlights: white at 0.5 over the body.
  EXPECT_TRUE(Near(Probe(326, 111), 0xf5f5f5));
  EXPECT_TRUE(Near(Probe(332, 122), 0xf5f5f5));
  // The halo is the glow image at the texel under the pixel.
  const double left = 320 - 200 * 20.0 / 75;
  for (int y : {142, 150, 153}) {
    int tx = static_cast<int>((320.5 - left) * 75 / 20), ty = static_cast<int>((y + 0.5 - (120 - 200 * 20.0 / 75)) * 75 / 20);
    uint32_t glow = ProbeImage(effects::BrightGlow(), tx, ty) & 0xffffff;
    EXPECT_GT(Red(glow), 10) << y;
    EXPECT_TRUE(Near(Probe(320, y), glow, 1)) << y;
  }
  EXPECT_EQ(Probe(320, 158), 0u);  // more than 30 source pixels beyond the disc
  EXPECT_EQ(Probe(320, 175), 0u);  // beyond the 107-pixel square
}

TEST_F(Reveal, ColouredBallHasNoHalo) {
  Start(2, 2, false);
  RunUntil(8, [] { return effects::ballProg == 50; });
  BeginFrame();
  effects::LotteryView(screen(), 640, 480, 8);
  EXPECT_EQ(Probe(320, 120), Rgb(effects::ballColor));
  EXPECT_EQ(Probe(320, 150), 0u);
  EXPECT_EQ(Probe(345, 120), 0u);
}

TEST_F(Reveal, FlashTurnsTheScreenWhiteAtSixHundred) {
  Start(3, 0, false);
  // a = (lightProg - 37) * 8 = 600 in the frame drawn with lightProg 112.
  RunUntil(8, [] { return effects::ballProg > 45 && effects::lightProg == 112; });
  WhiteFrame(8);
  EXPECT_EQ(Count(0, 0, 640, 480, 0xffffff), 640 * 480);
  // Half way there, a = 296: the flash over the coloured ball.
  Start(3, 0, false);
  RunUntil(8, [] { return effects::ballProg > 45 && effects::lightProg == 74; });
  BeginFrame();
  effects::LotteryView(screen(), 640, 480, 8);
  EXPECT_NEAR(Red(Probe(5, 470)), 255.0 * 296 / 600, 1);
}

TEST_F(Reveal, DarkTwistTurnsTheScreenBlack) {
  Start(0, 0, true);
  RunUntil(8, [] { return effects::ballProg == 50; });
  BeginFrame();
  effects::LotteryView(screen(), 640, 480, 8);
  EXPECT_EQ(Probe(320, 120), Rgb(effects::ballColor));  // the coloured ball, no glow
  EXPECT_EQ(Probe(320, 150), 0u);
  RunUntil(8, [] { return effects::lightProg == 112; });
  WhiteFrame(8);
  EXPECT_EQ(Count(0, 0, 640, 480, 0x000000), 640 * 480);
}

TEST_F(Reveal, RainbowOverlayCyclesEvery110FlashFrames) {
  std::vector<unsigned> hues;
  uint32_t firstCorner = 0;
  for (int reveal = 0; reveal < 3; ++reveal) {
    Start(4, 1, true);  // the last row with the twist: pale ball and rainbow
    for (int i = 0; i < 400 && effects::runName == 0; ++i) {
      const unsigned before = effects::hueRunning;
      BeginFrame();
      effects::LotteryView(screen(), 640, 480, 8);
      if (effects::hueRunning != before || (before == 763 && effects::hueRunning == 0)) {
        if (hues.empty()) firstCorner = Probe(0, 0);
        hues.push_back(effects::hueRunning);
      }
    }
  }
  ASSERT_EQ(hues.size(), 300u);
  for (size_t i = 0; i < hues.size(); ++i) ASSERT_EQ(hues[i], 7 * ((i + 1) % 110)) << i;
  // First flash frame: the overlay 0xff0007 at 0.5 over black, then white at 8/600.
  const double f = 8.0 / 600;
  uint32_t want = (static_cast<uint32_t>(std::lround(127.5 * (1 - f) + 255 * f)) << 16) |
                  (static_cast<uint32_t>(std::lround(255 * f)) << 8) |
                  static_cast<uint32_t>(std::lround(3.5 * (1 - f) + 255 * f));
  EXPECT_TRUE(Near(firstCorner, want, 2)) << std::hex << firstCorner << " " << want;
}

TEST_F(Reveal, WedgeAtRestCarriesNameAndSeat) {
  Start(2, 3, false, "あいう");
  RunUntil(8, [] { return effects::runName == 20; });
  WhiteFrame(8);
  // The wedge: the lower left triangle (0, 0), (0, 480), (320, 480), black.
  EXPECT_EQ(Probe(2, 10), 0u);
  EXPECT_EQ(Probe(5, 470), 0u);
  EXPECT_EQ(Probe(310, 478), 0u);
  // Elsewhere the screen is darkened by half.
  EXPECT_TRUE(Near(Probe(100, 20), 0x808080));
  EXPECT_TRUE(Near(Probe(330, 478), 0x808080));
  EXPECT_TRUE(Near(Probe(600, 100), 0x808080));
  // The name at (106.67, 140) in white.
  EXPECT_EQ(Count(90, 140, 16, 80, 0xffffff), 0);
  EXPECT_GT(Count(106, 140, 190, 80, 0xffffff), 100);
  // "4 x 3" at (160, 240) in the colour of row 2 of 5.
  ASSERT_EQ(seats::YcolorSet(2), 0xff6666);
  EXPECT_EQ(Count(140, 240, 19, 160, 0xff6666), 0);
  EXPECT_GT(Count(160, 240, 400, 160, 0xff6666), 200);
  EXPECT_GT(Count(220, 432, 220, 16, 0xffffff), 20);  // the prompt
}

TEST_F(Reveal, SoundsAreReArmedWhileTheirEpisodeIsNotRunning) {
  Start(0, 0, false);
  soundop::sounded[soundop::showL] = soundop::sounded[soundop::showD] = true;
  soundop::sounded[soundop::sumGet] = true;
  BeginFrame();
  effects::LotteryView(screen(), 640, 480, 8);  // name phase: "lig", "dak" and "get" re-armed
  EXPECT_FALSE(soundop::sounded[soundop::showL]);
  EXPECT_FALSE(soundop::sounded[soundop::showD]);
  EXPECT_FALSE(soundop::sounded[soundop::sumGet]);
  RunUntil(8, [] { return effects::ballProg == 50; });
  soundop::sounded[soundop::sumGet] = true;
  BeginFrame();
  effects::LotteryView(screen(), 640, 480, 8);  // ball phase: "get" still re-armed
  EXPECT_FALSE(soundop::sounded[soundop::sumGet]);
  RunUntil(8, [] { return effects::runName == 1; });
  soundop::sounded[soundop::sumGet] = true;
  BeginFrame();
  effects::LotteryView(screen(), 640, 480, 8);  // wedge: "get" is requested, not re-armed
  EXPECT_TRUE(soundop::sounded[soundop::sumGet]);
}

TEST(Twist, OneRevealInFive) {
  seats::Grid grid(5, std::vector<int64_t>(6, seats::pl));
  int twists = 0;
  for (int i = 0; i < 2000; ++i) {
    effects::LetsLottery("x", 1, 1, 4);
    twists += effects::dummyLucky;
  }
  EXPECT_GT(twists, 300);
  EXPECT_LT(twists, 500);
  EXPECT_FALSE(effects::Finish);
  EXPECT_FALSE(effects::endEffect);
  EXPECT_EQ(effects::runName, 0);
  EXPECT_EQ(effects::charaSeat, std::make_pair(1, 1));
}
