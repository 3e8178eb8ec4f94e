#pragma once
// Drawing through fragment shaders: the glow `Grad`, the placement of an image drawn through a
// shader, and the glow computed once on the processor for images that glow every frame.
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/gpu/geom.h"
#include "platform/gpu/gpu.h"

namespace showkage {

using platform::Image;
using platform::Shader;

// The glow shader, compiled once at start-up.
extern Shader* Grad;

// Where and how an image is drawn through a shader.
struct KageOptions {
  platform::Affine geo;
  std::vector<std::pair<std::string, float>> uniforms;
  Image* images[4] = {nullptr, nullptr, nullptr, nullptr};
};

// Compiles the glow from the asset set into `Grad`. A missing source or one the driver rejects
// ends the program with the compiler's text.
void LoadAllKage();
// Releases Grad.
void Quit();
// Compiles `source` into `*slot` when there is a source, fatal on a compile error, and then
// empties the source.
void LoadKage(Shader** slot, std::string* source);

// The placement of StdShowOpt: `Pic`'s centre (bottom centre with setUnder) at (x, y), scaled
// and turned about it. The alpha is not applied: a shader draw shows the shader's own output.
KageOptions StdShowOptKage(Image* Pic, double size, double x, double y, double rad, double alpha, bool setUnder,
                           double sizeX, double sizeY);
// Sets the glow's only uniform and its source image.
KageOptions& KageOptGrad(KageOptions& op, Image* Pic, float width);
// Draws a rectangle as large as `Pic` through `shader`, placed by `op`.
void ShowImgKage(Image* screen, const KageOptions& op, Shader* shader, Image* Pic);

// ---- The glow on the processor ----
// For a whole-number width the glow at a pixel depends only on the source texel under it, so
// the glow of an image is itself an image of the same size, drawn with nearest sampling.

// The glow of premultiplied RGBA bytes (rows top to bottom) with a whole-number width; the
// result is premultiplied RGBA bytes of the same size. A width of 0 or less returns the input.
std::vector<uint8_t> GradPixels(std::span<const uint8_t> premultiplied, int w, int h, int width);
// A new image holding the glow of `source` (read back from the GPU).
Image* GradImage(Image* source, int width);

}  // namespace showkage
