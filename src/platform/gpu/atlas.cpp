#include "platform/gpu/atlas.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace platform {

namespace {
// The atlas starts a quarter of its full height and doubles as rooms run out: the first frames
// need only a few hundred glyphs, and every megabyte of texture is filled with zeros by a
// software renderer before the first frame can show.
constexpr int kSize = 2048;
constexpr int kFirstHeight = kSize / 4;
constexpr int kPad = 1;
Image* atlas = nullptr;
// Shelf packing: rows of rooms, left to right. Permanent rooms come first and stay.
int shelfX = 0, shelfY = 0, shelfH = 0;
int keepX = 0, keepY = 0, keepH = 0;
unsigned generation = 1;
// A 3 x 3 white room, the first and permanent, and its centre pixel, which is what shapes name.
Image* whiteRoom = nullptr;
Image* whitePixel = nullptr;
}  // namespace

Image* AtlasImage() {
  if (atlas) return atlas;
  atlas = NewCoverageImage(kSize, kFirstHeight);
  uint8_t white[9];
  std::fill(std::begin(white), std::end(white), 255);
  int x = 0, y = 0;
  AtlasAllocate(3, 3, true, &x, &y);
  WriteImageCoverage(atlas, x, y, 3, 3, white);
  whiteRoom = SubImage(atlas, x, y, x + 3, y + 3);
  whitePixel = SubImage(atlas, x + 1, y + 1, x + 2, y + 2);
  return atlas;
}

Image* AtlasWhitePixel() {
  AtlasImage();
  return whitePixel;
}

unsigned AtlasGeneration() { return generation; }

bool AtlasAllocate(int w, int h, bool permanent, int* x, int* y) {
  AtlasImage();
  if (w + kPad > kSize || h + kPad > kSize) return false;
  if (shelfX + w + kPad > kSize) {
    shelfX = 0;
    shelfY += shelfH + kPad;
    shelfH = 0;
  }
  if (shelfY + h + kPad > kSize) return false;
  int height = ImageHeight(atlas);
  while (shelfY + h + kPad > height) height *= 2;
  GrowCoverageImage(atlas, height);
  *x = shelfX;
  *y = shelfY;
  shelfX += w + kPad;
  shelfH = std::max(shelfH, h);
  if (permanent) {
    keepX = shelfX;
    keepY = shelfY;
    keepH = shelfH;
  }
  return true;
}

void AtlasFree() {
  FreeImage(whitePixel);
  FreeImage(whiteRoom);
  whitePixel = whiteRoom = nullptr;
  FreeImage(atlas);
  atlas = nullptr;
  ++generation;  // rooms cached before belong to the texture that is gone
  shelfX = shelfY = shelfH = 0;
  keepX = keepY = keepH = 0;
}

void AtlasResetTemporary() {
  FlushDrawing();
  ++generation;
  shelfX = keepX;
  shelfY = keepY;
  shelfH = keepH;
}

}  // namespace platform
