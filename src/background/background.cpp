#include "background/background.h"

#include <cmath>
#include <numbers>

#include "platform/base/random.h"

namespace background {

double hinoX[fireNum];
float hinoSz[fireNum];

namespace {

constexpr double kBandAlpha = 0.3;

// The opacity of n layers of kBandAlpha stacked on one another.
double Stacked(int n) { return 1.0 - std::pow(1.0 - kBandAlpha, n); }

void Strip(Image* screen, float top, float bottom, double alpha) {
  show::ShowPathStd(screen, show::BoxPath(0, GameX, top, bottom), true, 0, standerdFireColor, alpha, false);
}

}  // namespace

double fset(int k) { return static_cast<double>(platform::RandomFromClock(0, GameX, k + 100)); }

void Init() {
  for (int k = 0; k < fireNum; ++k) {
    hinoX[k] = fset(k);
    hinoSz[k] = static_cast<float>(platform::RandomFromClock(2, 6, k + 100));
  }
}

float fireTop(float size, double t) {
  const double s = std::sin(t / 100);
  const float q = static_cast<float>(s * s);
  return 480.0f - (5.0f * size * q + size);
}

void drawFrame(Image* screen, float y, double alpha, int64_t color) {
  show::ShowPathStd(screen, show::BoxPath(0, GameX, y, GameY), true, 0, color, alpha, false);
}

void FireSize(Image* screen, float size, double t, int64_t color) {
  drawFrame(screen, fireTop(size, t), kBandAlpha, color);
}

double WaveHinoko(double t, double start, double length) {
  if (t - start < 0) return 0;
  return std::fmod(t - start, length);
}

void Hinoko(Image* screen, int k, double t) {
  const double x = hinoX[k] + 50 * std::sin(t / 200 + 100.0 * k);
  const double h = WaveHinoko(t, 50.0 * k, GameY + 10);
  const double yy = GameY - h;
  show::ShowPathStd(screen,
                    show::CirclePath(static_cast<float>(x), static_cast<float>(yy + 10), hinoSz[k], 0,
                                     static_cast<float>(2 * std::numbers::pi)),
                    true, 0, sparkColor, yy / GameY, false);
  if (yy < 0) {
    hinoX[k] = fset(k);
    hinoSz[k] = static_cast<float>(platform::RandomFromClock(2, 6, k + 100));
  }
}

// Bands of size 10 to 40, the sparks, then the bands of size 50 and 60 over the sparks. The
// bands are one colour and their tops fall in order of size, so instead of stacking up to six
// full layers each group is drawn as strips that do not overlap, one per region covered by the
// same number of bands, with the opacity of that many layers.
void BackFire(Image* screen, double t) {
  float top[6];
  for (int i = 0; i < 6; ++i) top[i] = fireTop(10.0f * (i + 1), t);

  float bottom = GameY;
  for (int i = 0; i < 4; ++i) {
    Strip(screen, top[i], bottom, Stacked(4 - i));
    bottom = top[i];
  }
  for (int k = 0; k < fireNum; ++k) Hinoko(screen, k, t);
  Strip(screen, top[4], GameY, Stacked(2));
  Strip(screen, top[5], top[4], Stacked(1));
}

}  // namespace background
