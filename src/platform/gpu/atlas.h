#pragma once
// One shared texture for the small pictures drawn most often: the white pixel that every shape
// samples and every rasterised glyph. Sharing it lets shapes and text of a frame batch into a
// few draw calls instead of one per change of texture. Both are white with a coverage, so the
// texture has one channel (4 MB at its full 2048 x 2048).
#include "platform/gpu/gpu.h"

namespace platform {

Image* AtlasImage();
// The atlas's white pixel, the source every shape names: with it, shapes batch with text. They
// read nothing from it (kNoSource); a drawing that does sees white, up to a pixel past its edge.
Image* AtlasWhitePixel();
// Finds room for a w x h picture; `permanent` rooms survive AtlasResetTemporary. False when it
// does not fit (also when it is larger than the whole atlas).
bool AtlasAllocate(int w, int h, bool permanent, int* x, int* y);
// Releases the texture and its white pixel (every other sub-image of it must be gone); the next
// use makes a fresh one.
void AtlasFree();
// Frees every temporary room (the glyph caches start over); flushes pending drawing first, so
// whatever was drawn before still shows the pictures it was drawn with.
void AtlasResetTemporary();
// Counts the resets: a cache of rooms made under another count is stale.
unsigned AtlasGeneration();

}  // namespace platform
