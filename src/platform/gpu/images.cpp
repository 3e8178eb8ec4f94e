// Image lifetimes: every image names a texture by id; making, writing, growing and freeing one
// are queued on the draw list for the renderer, so none of this touches the GPU.
#include <algorithm>
#include <memory>
#include <unordered_map>
#include <utility>

#include "platform/gpu/gpu.h"
#include "platform/gpu/images.h"

namespace platform {

namespace {

Image screenImage;
draw::TextureId lastTexture = draw::kWindow;
std::unordered_map<draw::TextureId, draw::TextureInfo> textures;

// c * a / 255 rounded to nearest, without a division: exact for every c, a in 0..255.
inline uint8_t Premultiply(unsigned c, unsigned a) {
  const unsigned t = c * a + 128;
  return static_cast<uint8_t>((t + (t >> 8)) >> 8);
}

void PremultiplyInto(const uint8_t* rgba, uint8_t* out, size_t size) {
  for (size_t i = 0; i < size; i += 4) {
    const unsigned a = rgba[i + 3];
    out[i] = Premultiply(rgba[i], a);
    out[i + 1] = Premultiply(rgba[i + 1], a);
    out[i + 2] = Premultiply(rgba[i + 2], a);
    out[i + 3] = static_cast<uint8_t>(a);
  }
}

// A blank texture is cleared by the GPU rather than uploaded from a buffer of zeros: a large
// blank image then costs no second copy of its size in memory, nor the time to fill and send it.
Image* MakeImage(int w, int h, bool coverage, std::vector<uint8_t> premultiplied) {
  const draw::TextureId id = ++lastTexture;
  textures[id] = {w, h, coverage};
  draw::TextureRequest make;
  make.kind = draw::TextureRequest::Make;
  make.texture = id;
  make.w = w;
  make.h = h;
  make.coverage = coverage;
  make.bytes = std::move(premultiplied);
  draw::List().requests.push_back(std::move(make));
  auto* img = new Image;
  img->texture = id;
  img->w = w;
  img->h = h;
  return img;
}

void Write(Image* image, int x, int y, int w, int h, const uint8_t* bytes, size_t bytesPerPixel) {
  draw::TextureRequest write;
  write.kind = draw::TextureRequest::Write;
  write.texture = image->texture;
  write.x = image->x0 + x;
  write.y = image->y0 + y;
  write.w = w;
  write.h = h;
  write.coverage = bytesPerPixel == 1;
  write.bytes.assign(bytes, bytes + static_cast<size_t>(w) * h * bytesPerPixel);
  draw::List().requests.push_back(std::move(write));
}

}  // namespace

namespace draw {

TextureInfo InfoOf(TextureId texture) {
  auto it = textures.find(texture);
  return it == textures.end() ? TextureInfo{} : it->second;
}

Target TargetOf(const Image* image) {
  Target t;
  t.texture = image->texture;
  t.x0 = image->x0;
  t.y0 = image->y0;
  t.w = image->w;
  t.h = image->h;
  t.screenLike = image->texture == kWindow || image->screenLike;
  if (image->screenLike) t.map = image->layerMap;
  return t;
}

}  // namespace draw

Image* Screen() {
  screenImage.w = kLogicalW;
  screenImage.h = kLogicalH;
  return &screenImage;
}

Image* NewImage(int w, int h) { return MakeImage(w, h, false, {}); }

Image* NewCoverageImage(int w, int h) { return MakeImage(w, h, true, {}); }

Image* NewImageRGBA(int w, int h, const uint8_t* rgba) {
  const size_t size = static_cast<size_t>(w) * h * 4;
  // Left uninitialised: every byte is written, and zeroing first costs as much again.
  std::vector<uint8_t> pm;
  pm.reserve(size);
  pm.resize(size);
  PremultiplyInto(rgba, pm.data(), size);
  return MakeImage(w, h, false, std::move(pm));
}

Image* NewImageRGBAConsuming(int w, int h, std::vector<uint8_t> rgba) {
  PremultiplyInto(rgba.data(), rgba.data(), static_cast<size_t>(w) * h * 4);
  return MakeImage(w, h, false, std::move(rgba));
}

Image* SubImage(Image* parent, int x0, int y0, int x1, int y1) {
  auto* img = new Image;
  img->texture = parent->texture;
  img->sub = true;
  img->x0 = x0;
  img->y0 = y0;
  img->w = x1 - x0;
  img->h = y1 - y0;
  return img;
}

Image* NewScreenLayer() {
  const ScreenMap& m = CurrentMap();
  Image* img = MakeImage(m.deviceW, m.deviceH, false, {});
  img->screenLike = true;
  img->layerMap = m;
  return img;
}

void FreeImage(Image* image) {
  if (!image || image->texture == draw::kWindow) return;
  // Pending commands may still name its texture: the renderer frees it after drawing them.
  if (!image->sub) {
    textures.erase(image->texture);
    draw::List().frees.push_back(image->texture);
  }
  delete image;
}

bool ScreenLayerFits(const Image* layer) {
  const ScreenMap& m = CurrentMap();
  return layer->layerMap.deviceW == m.deviceW && layer->layerMap.deviceH == m.deviceH;
}

void ImageOrigin(const Image* image, int* x, int* y) {
  *x = image->x0;
  *y = image->y0;
}
int ImageWidth(const Image* image) { return image->w; }
int ImageHeight(const Image* image) { return image->h; }

void WriteImageCoverage(Image* image, int x, int y, int w, int h, const uint8_t* coverage) {
  Write(image, x, y, w, h, coverage, 1);
}

void WriteImageRegion(Image* image, int x, int y, int w, int h, const uint8_t* rgba) {
  Write(image, x, y, w, h, rgba, 4);
}

void GrowCoverageImage(Image* image, int h) {
  draw::TextureInfo& info = textures[image->texture];
  if (h <= info.h) return;
  info.h = h;
  image->h = h;
  draw::TextureRequest grow;
  grow.kind = draw::TextureRequest::Grow;
  grow.texture = image->texture;
  grow.w = info.w;
  grow.h = h;
  grow.coverage = true;
  draw::List().requests.push_back(std::move(grow));
}

}  // namespace platform
