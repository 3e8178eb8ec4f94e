#pragma once
// A headless screen for tests: SDL's offscreen video driver gives a real GL 3.3 context on Mesa
// without a display. Tests draw through the real code, then read pixels back.
#include <cstdint>
#include <memory>

#include "platform/gpu/gpu.h"

namespace testsupport {

// An image the test owns: released when it goes out of scope, pass or fail.
struct ImageFree {
  void operator()(platform::Image* image) const { platform::FreeImage(image); }
};
using OwnedImage = std::unique_ptr<platform::Image, ImageFree>;

// Starts video at w x h device pixels and makes the white images the shapes draw from. Only the
// first call of a process chooses the size.
void StartHeadless(int w = 640, int h = 480);
// StartHeadless plus the shared font faces.
void StartHeadlessWithFonts(int w = 640, int h = 480);

// Begins a frame: the screen cleared to black.
void BeginFrame();
// 0xRRGGBB of the screen at device pixel (x, y); at a 640 x 480 window that is the logical pixel.
uint32_t Probe(int x, int y);
// Premultiplied 0xAARRGGBB of an offscreen image's pixel.
uint32_t ProbeImage(platform::Image* image, int x, int y);

// Channel helpers and a tolerant comparison.
inline int Red(uint32_t c) { return (c >> 16) & 0xff; }
inline int Green(uint32_t c) { return (c >> 8) & 0xff; }
inline int Blue(uint32_t c) { return c & 0xff; }
bool Near(uint32_t a, uint32_t b, int tolerance = 2);
// The brightest screen pixel of [x0, x1) x [y0, y1), by the sum of its channels.
uint32_t Brightest(int x0, int x1, int y0, int y1);

}  // namespace testsupport
