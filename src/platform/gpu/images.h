#pragma once
// Inside the GPU layer: what an Image is, and the size and kind of every texture as recorded.
#include "platform/gpu/draw_list.h"
#include "platform/gpu/screen_map.h"

namespace platform {

struct Image {
  draw::TextureId texture = draw::kWindow;  // kWindow for the screen
  bool sub = false;  // a region of another image's texture, which it does not own
  int x0 = 0, y0 = 0, w = 0, h = 0;
  // A screen layer: drawn in logical pixels through `layerMap`, like the screen it mirrors.
  bool screenLike = false;
  ScreenMap layerMap;
  // What has been drawn on a screen layer since it was cleared, in logical pixels (empty when
  // x0 > x1), so compositing it copies every pixel drawn and no more.
  float drawnX0 = 1, drawnY0 = 1, drawnX1 = 0, drawnY1 = 0;
};

namespace draw {

// The texture's size and kind as the recording knows them (grown at once, made and freed at once).
struct TextureInfo {
  int w = 1, h = 1;
  bool coverage = false;
};
// The window and an unknown id read as 1 x 1 colour.
TextureInfo InfoOf(TextureId texture);

// Where drawing on the image goes.
Target TargetOf(const Image* image);

}  // namespace draw
}  // namespace platform
