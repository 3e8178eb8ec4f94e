#pragma once
// One shared texture for the small pictures drawn most often: the white pixel that every shape
// samples and every rasterised glyph. Sharing it lets shapes and text of a frame batch into a
// few draw calls instead of one per change of texture.
#include "platform/gpu.h"

namespace platform {

Image* AtlasImage();
// Finds room for a w x h picture; `permanent` rooms survive AtlasResetTemporary. False when full.
bool AtlasAllocate(int w, int h, bool permanent, int* x, int* y);
// Releases the texture (every sub-image of it must be gone); the next use makes a fresh one.
void AtlasFree();
// Frees every temporary room (the glyph cache starts over); flushes pending drawing first.
void AtlasResetTemporary();

}  // namespace platform
