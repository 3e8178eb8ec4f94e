#include "platform/gpu/atlas.h"

#include <algorithm>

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
}  // namespace

Image* AtlasImage() {
  if (!atlas) atlas = NewCoverageImage(kSize, kFirstHeight);
  return atlas;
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
