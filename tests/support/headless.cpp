/*
 * Starts offscreen video, and on request the fonts, once per process, and reads drawn pixels back
 * as packed integers for tests to compare. Two process-wide flags, never reset, turn later starts
 * into no-ops. Probes read what has been drawn so far, so a start and the drawing come first.
 */
#include "support/headless.h"

#include <cstdlib>

#include "fontctrl/fontctrl.h"
#include "platform/window/window.h"
#include "show/show.h"

namespace testsupport {

namespace {
bool started = false;
bool fonts = false;
}  // namespace

void StartHeadless(int w, int h) {
  if (!started) {
    // Tests never need a display; ctest sets these too, but a test binary run by hand should work.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // The final 0 keeps a value already in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    platform::InitVideo(w, h);
    show::Init();
    started = true;
  }
}

void StartHeadlessWithFonts(int w, int h) {
  StartHeadless(w, h);
  if (!fonts) {
    fontctrl::Finit(show::HeavyFontBytes(), show::RegularFontBytes());
    fonts = true;
  }
}

void BeginFrame() { platform::BeginFrame(); }

uint32_t Probe(int x, int y) {
  std::vector<uint8_t> px = platform::ReadPixels(platform::Screen(), x, y, 1, 1);
  return (uint32_t{px[0]} << 16) | (uint32_t{px[1]} << 8) | px[2];
}

uint32_t ProbeImage(platform::Image* image, int x, int y) {
  std::vector<uint8_t> px = platform::ReadPixels(image, x, y, 1, 1);
  // Widened before shifting: an alpha of 255 moved up 24 bits would overflow int.
  return (uint32_t{px[3]} << 24) | (uint32_t{px[0]} << 16) | (uint32_t{px[1]} << 8) | px[2];
}

bool Near(uint32_t a, uint32_t b, int tolerance) {
  // Channels are compared separately: at tolerance 2, 0x102030 matches 0x122030 but not 0x132030.
  for (int shift = 0; shift <= 24; shift += 8) {
    int ca = static_cast<int>((a >> shift) & 0xff), cb = static_cast<int>((b >> shift) & 0xff);
    if (std::abs(ca - cb) > tolerance) return false;
  }
  return true;
}

uint32_t Brightest(int x0, int x1, int y0, int y1) {
  uint32_t best = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const uint32_t c = Probe(x, y);
      // Strictly greater, so the first of equals wins; an empty or black area gives 0.
      if (Red(c) + Green(c) + Blue(c) > Red(best) + Green(best) + Blue(best)) best = c;
    }
  }
  return best;
}

}  // namespace testsupport
