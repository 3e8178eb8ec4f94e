#pragma once
// The fire under every frame: six translucent orange bands that rise and sink together and
// thirty sparks that drift up through them.
#include <cstdint>

#include "platform/gpu/screen_map.h"
#include "show/show.h"

namespace background {

using show::Image;

inline constexpr int GameX = platform::kLogicalW;
inline constexpr int GameY = platform::kLogicalH;
inline constexpr int64_t standerdFireColor = 0xff5000;
inline constexpr int fireNum = 30;
inline constexpr int64_t sparkColor = 0xffd000;

extern double hinoX[fireNum];  // each spark's base x
extern float hinoSz[fireNum];  // each spark's radius, 2 to 5

// Module start-up: a random base x and radius for every spark.
void Init();
// The whole background of drawn frame t (1 in the first frame, never reset).
void BackFire(Image* screen, double t);

// ---- Inside the fire ----
// The top of the band of size s in frame t.
float fireTop(float size, double t);
// One band drawn on its own (BackFire draws the same picture with less overdraw).
void FireSize(Image* screen, float size, double t, int64_t color);
void drawFrame(Image* screen, float y, double alpha, int64_t color);
void Hinoko(Image* screen, int k, double t);
double WaveHinoko(double t, double start, double length);
double fset(int k);

}  // namespace background
