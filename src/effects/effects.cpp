/*
 * Plays the reveal of one drawn student in stages, each driven by a frame counter times `speed`.
 * LetsLottery stores the student and zeroes the counters; LotteryView then runs GoingBall once per
 * frame for the name, ball and flash, and once that returns true draws the wedge with blackSlide.
 * Init and Finit must have made the images and faces before the first frame. Drawing goes on after
 * endEffect turns true, until Finish is set.
 */
#include "effects/effects.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "fontctrl/fontctrl.h"
#include "platform/base/random.h"
#include "seats/seats.h"
#include "show/showkage/showkage.h"
#include "soundop/soundop.h"

namespace effects {

bool Finish = true;
bool endEffect = true;

std::string charaName;
std::pair<int, int> charaSeat{0, 0};
int niceSeats = 0;
int runName = 0;
bool dummyLucky = false;
int64_t ballColor = 0;
int nameProg = INT_MAX;
int ballProg = INT_MAX;
int lightProg = INT_MAX;
unsigned hueRunning = 0;
int rawR = 255, rawG = 0, rawB = 0;

Image* brightBall = nullptr;
Image* pekaa = nullptr;
show::Face* nameF = nullptr;
show::Face* seatF = nullptr;

namespace {

Image* brightGlow = nullptr;
constexpr float kFullTurn = static_cast<float>(2 * std::numbers::pi);
constexpr int kGlowWidth = 30;

int64_t ColorCode(int r, int g, int b) { return int64_t{r} * 0x10000 + int64_t{g} * 0x100 + b; }

// Characters, not bytes: the name's stopping place allows 22 pixels per character.
int CodePoints(std::string_view text) {
  int n = 0;
  // A UTF-8 continuation byte has 10 as its top bits, so counting the other bytes counts
  // characters: two kanji take 6 bytes and give 2.
  for (unsigned char c : text) n += (c & 0xc0) != 0x80;
  return n;
}

void FillScreen(Image* screen, double gx, double gy, int64_t color, double alpha) {
  show::ShowPathStd(screen, show::BoxPath(0, static_cast<float>(gx), 0, static_cast<float>(gy)), true, 0, color,
                    alpha, false);
}

void Disc(Image* screen, float x, float y, float radius, int64_t color, double alpha) {
  show::ShowPathStd(screen, show::CirclePath(x, y, radius, 0, kFullTurn), true, 0, color, alpha, false);
}

}  // namespace

// ---- Start-up ----

void Init() {
  // Made again, the images replace the ones made before.
  platform::FreeImage(brightGlow);
  platform::FreeImage(pekaa);
  platform::FreeImage(brightBall);
  // The glow is derived from the disc; dropping it here makes BrightGlow compute it again from the
  // new one.
  brightGlow = nullptr;
  brightBall = platform::NewImage(400, 400);
  Disc(brightBall, 200, 200, 100, 0xffffff, 1);
  pekaa = platform::NewImage(400, 400);
  show::ShowPathStd(pekaa, show::FunctionPath(starPoint, 0, 800, 1), true, 0, 0xffffff, 1, false);
}

Image* BrightGlow() {
  // The glow of the disc never changes: computing it once spares 3600 texel reads per pixel
  // in every frame of the pale ball.
  if (!brightGlow && brightBall) brightGlow = showkage::GradImage(brightBall, kGlowWidth);
  return brightGlow;
}

void Finit(std::span<const uint8_t> regular, std::span<const uint8_t> heavy) {
  show::GetNewFontBin(&nameF, regular, 60, 72);
  show::GetNewFontBin(&seatF, heavy, 120, 72);
}

void Quit() {
  show::FreeFontBin(&seatF);
  show::FreeFontBin(&nameF);
  platform::FreeImage(brightGlow);
  platform::FreeImage(pekaa);
  platform::FreeImage(brightBall);
  brightGlow = pekaa = brightBall = nullptr;
}

// ---- The colour walk ----

void rainbowAdd(int& r, int& g, int& b, int step) {
  // The order of the tests matters, since one call can finish a channel and start on the next. The
  // 255th step of 1 from red (255, 0, 0) lifts b to 255 and at once lowers r to 254, so a full
  // round takes 1525 steps, not 1530.
  if (g <= 0 && b < 255) b += step;
  if (b >= 255 && r > 0) r -= step;
  if (r <= 0 && g < 255) g += step;
  if (g >= 255 && b > 0) b -= step;
  if (b <= 0 && r < 255) r += step;
  if (r >= 255 && g > 0) g -= step;
}

int64_t Rainbow() {
  rainbowAdd(rawR, rawG, rawB, 1);
  return ColorCode(rawR, rawG, rawB);
}

int64_t rainbowFunc(int x) {
  const int r = rawR, g = rawG, b = rawB;
  rawR = 255;
  rawG = 0;
  rawB = 0;
  for (int i = 0; i < x; ++i) Rainbow();
  int64_t color = Rainbow();
  rawR = r;
  rawG = g;
  rawB = b;
  return color;
}

int64_t RainBowRun(unsigned h) {
  int r = 255, g = 0, b = 0;
  for (unsigned i = 0; i < h; ++i) rainbowAdd(r, g, b, 1);
  return ColorCode(r, g, b);
}

// ---- The reveal ----

void EffInit() {
  Finish = true;
  endEffect = true;
}

bool CheckEffectEnd() { return endEffect; }

void InitBall() {
  ballProg = 0;
  lightProg = 0;
  nameProg = 0;
  ballColor = rainbowFunc(static_cast<int>(platform::RandomFromClock(0, 1530, 7777)));
}

void LetsLottery(std::string_view name, int row, int col, int lastRow) {
  InitBall();
  charaName = std::string(name);
  charaSeat = {row, col};
  niceSeats = lastRow;
  runName = 0;
  Finish = false;
  endEffect = false;
  dummyLucky = platform::RandomFromClock(0, 5, 20240924) == 0;
}

void LotteryView(Image* screen, double gx, double gy, int speed) {
  if (Finish) return;
  const int row = charaSeat.first;
  const bool lucky = row == 0;
  const bool dummy = dummyLucky && row == niceSeats;
  // With the twist, row 0 gets the plain ball and a black flash, and the last row gets the pale
  // ball. In a one-row grid both flags hold, and Dark wins.
  const bool Dark = dummyLucky && row == 0;
  if (!GoingBall(screen, charaName, gx, gy, gy / 2, gy / 4, speed, lucky, dummy, Dark)) {
    soundop::SoundReset("get");
    return;
  }
  soundop::SoundNode("get");
  ++runName;
  // With gy = 720 and speed 9 the wedge starts at -342 and moves 18 pixels a frame: at frame 20 it
  // is in place and the hint appears, at frame 26 xx is 108 and endEffect turns true.
  const float xx = static_cast<float>(-gy / 2) + static_cast<float>(int64_t{runName} * speed * 2);
  blackSlide(screen, std::min(0.0f, xx), gx, gy);
  endEffect = xx > 100;
  if (xx >= 0) {
    show::PrintShowStd(screen, "マウス左クリック or Enterで次へ", fontctrl::SubF, gx / 2 - 100, gy - 50, 0, 0xffffff,
                       1);
  }
}

bool GoingBall(Image* screen, std::string_view text, double gx, double gy, double ground, double stopY, int speed,
               bool lucky, bool dummy, bool Dark) {
  // The 64-bit product keeps the initial INT_MAX from overflowing. At speed 9 the name stays for
  // 78 frames, coming from x = -800 by 40 pixels a frame until it reaches its stopping place.
  if (int64_t{nameProg} * speed < 700) {
    show::ShowPathStd(screen,
                      show::BoxPath(0, static_cast<float>(gx), static_cast<float>(gy / 2 - 50),
                                    static_cast<float>(gy / 2 + 50)),
                      true, 0, 0x000000, 0.8, false);
    const double x = std::min(gx / 2 - 22.0 * CodePoints(text), (nameProg - 20) * 40.0 * speed / 9);
    show::PrintShowOrg(screen, text, fontctrl::GigaF, x, gy / 2 - 30, 1);
    soundop::SoundReset("dak");
    soundop::SoundReset("lig");
    ++nameProg;
    return false;
  }
  if (int64_t{lightProg} * speed >= 1100) return true;

  const float y = ballFall(ballProg, speed, ground, stopY);
  if ((lucky || dummy) && !Dark) {
    DrawBall(screen, 20, static_cast<float>(gx / 2), y, 0xebebeb, true);
  } else {
    DrawBall(screen, 20, static_cast<float>(gx / 2), y, ballColor, false);
  }
  // The exact comparison works because ballFall returns stopY itself, as a float, once the ball
  // rests. A stopY that float cannot hold exactly would never match, and the sequence would not
  // end.
  if (y == stopY) {
    if (int64_t{lightProg} * speed > 300) {
      if (!lucky && dummy) {
        // In steps of 7 from 0 the last place is 763, so the overlay runs from red over blue to
        // cyan and starts again.
        hueRunning += 7;
        if (hueRunning > 765) hueRunning = 0;
        FillScreen(screen, gx, gy, RainBowRun(hueRunning), 0.5);
      }
      int64_t flash;
      if (Dark) {
        soundop::SoundNode("dak");
        flash = 0x000000;
      } else {
        soundop::SoundNode("lig");
        flash = 0xffffff;
      }
      // Time starts again near 0 for the flash: at speed 9 the first call comes at lightProg 34
      // and passes 34 - 33 = 1.
      lightGet(screen, lightProg - 300 / speed, speed, gx, 2 * ground, flash);
    }
    ++lightProg;
  }
  ++ballProg;
  return false;
}

float ballFall(int prog, int speed, double ground, double stopY) {
  const int64_t p = int64_t{prog} * speed;
  // With ground 360 and stopY 180, y goes from 0 down to 360, rises while 720 - p is above 180,
  // and stays at 180 from p = 540 on.
  if (p < static_cast<int64_t>(ground)) return static_cast<float>(p);
  if (static_cast<int64_t>(2 * ground) - p > static_cast<int64_t>(stopY)) return static_cast<float>(2 * ground - p);
  return static_cast<float>(stopY);
}

void lightGet(Image* screen, int t, int speed, double gx, double gy, int64_t color) {
  const int a = t * speed;
  show::ShowImgStd(screen, pekaa, 10.0 * a / 2000, gx / 2, gy / 4, 0.005 * a, false, 1, 1, 1);
  FillScreen(screen, gx, gy, color, std::min(1.0, a / 600.0));
}

float mini(float number, float size) { return size * number / 250; }
float per(float number) { return number / 100; }

void DrawBall(Image* screen, float size, float x, float y, int64_t color, bool bright) {
  if (bright) {
    showkage::KageOptions op = showkage::StdShowOptKage(brightBall, size / 75.0, x, y, 0, 1, false, 1, 1);
    if (Image* glow = BrightGlow()) {
      platform::DrawImage(screen, glow, op.geo, platform::ColorScale{});
    } else {
      showkage::KageOptGrad(op, brightBall, kGlowWidth);
      showkage::ShowImgKage(screen, op, showkage::Grad, brightBall);
    }
  }
  Disc(screen, x, y, size, color, 1);
  Disc(screen, x + mini(74, size), y - mini(111, size), size * per(27), 0xffffff, 0.5);
  Disc(screen, x + mini(153, size), y + mini(25, size), size * per(18), 0xffffff, 0.5);
}

void blackSlide(Image* screen, float x, double gx, double gy) {
  FillScreen(screen, gx, gy, 0x000000, 0.5);
  const float h = static_cast<float>(gy);
  show::ShowPathStd(screen, show::TringlePath(x, x, x + static_cast<float>(gx / 2), 0, h, h), true, 0, 0x000000, 1,
                    false);
  // The texts are shifted by 2 * x, so they close in at twice the wedge's speed and reach their
  // places together with it at x = 0.
  show::PrintShowOrg(screen, charaName, nameF, gx / 6 + 2.0 * x, gy / 2 - 100, 10);
  char seat[32];
  std::snprintf(seat, sizeof seat, "%d x %d", charaSeat.second + 1, charaSeat.first + 1);
  show::PrintShowStd(screen, seat, seatF, gx / 4 + 2.0 * x, gy / 2, 1, seats::YcolorSet(charaSeat.first), 1);
}

// The tips lie at t = 0, 200, 400 and 600: (0, 200), (200, 400), (400, 200) and (200, 0). Between
// them the squared d stays small, which bends the sides inwards: t = 100 gives y = 217, where a
// straight side would give 300.
std::pair<float, float> starPoint(float t) {
  auto d = [](double v) { return 1.0 - std::sqrt(std::abs(v - 200) / 200); };
  if (t <= 400) {
    const double dv = d(t);
    const float d2 = static_cast<float>(dv * dv);
    return {t, 200.0f + 200.0f * d2};
  }
  const float u = 800 - t;
  const double dv = d(u);
  const float d2 = static_cast<float>(dv * dv);
  return {u, 200.0f + -200.0f * d2};
}

}  // namespace effects
