#pragma once
// GPU images and drawing. Every call takes coordinates in the target's logical pixels
// (kLogicalW x kLogicalH for the screen, the image's own pixels otherwise); the screen's mapping
// to device pixels (screen_map.h) is applied when drawing, so shapes are rasterised at device
// resolution.
//
// Drawing is recorded into one draw list per frame as plain data (draw_list.h: vertices, 32-bit
// indices, one small command per texture/state change, and the textures to make, write, grow and
// free), which the GL renderer (renderer_gl.cpp) takes at the end of the frame or before a
// read-back. Nothing here but the renderer touches GL.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/gpu/geom.h"
#include "platform/gpu/screen_map.h"

namespace platform {

struct Image;  // a texture that can be drawn and drawn onto; the screen is one too

// A transparent w x h image.
Image* NewImage(int w, int h);
// An image from straight-alpha RGBA bytes, rows top to bottom. Stored premultiplied.
Image* NewImageRGBA(int w, int h, const uint8_t* rgba);
// The same from bytes the caller hands over: they are premultiplied in place and kept until the
// renderer uploads them, which spares a second copy of a large picture.
Image* NewImageRGBAConsuming(int w, int h, std::vector<uint8_t> rgba);
// The region [x0, x1) x [y0, y1) of `parent`, sharing its pixels.
Image* SubImage(Image* parent, int x0, int y0, int x1, int y1);
// Where a sub-image starts inside the image it was cut from (0, 0 for a whole image).
void ImageOrigin(const Image* image, int* x, int* y);
int ImageWidth(const Image* image);
int ImageHeight(const Image* image);

// The screen of the current frame, kLogicalW x kLogicalH logical pixels.
Image* Screen();

// One triangle corner: destination in target pixels, source in source-image pixels,
// straight (not premultiplied) colour.
struct Vertex {
  float dstX, dstY, srcX, srcY, r, g, b, a;
};
// As a vertex's source position: nothing is sampled, the vertex's colour is drawn as it is. For
// shapes, which would otherwise read a white texel for every pixel they cover: on a software
// renderer that read is a large part of a frame's cost.
constexpr float kNoSource = -1.0f;

enum class FillRule {
  PaintAll,  // every triangle paints; overlaps paint twice
  EvenOdd,   // a pixel is painted when an odd number of triangles cover it (stencil pass)
};

// Draws indexed triangles sampling `source` (nearest), blended source-over.
// Anti-aliasing is not offered: every shape of the program has hard edges.
void DrawTriangles(Image* target, std::span<const Vertex> vertices, std::span<const uint32_t> indices,
                   Image* source, FillRule rule);

// Draws `source` placed by `placement` (source pixels to target pixels), nearest sampling.
void DrawImage(Image* target, Image* source, const Affine& placement, ColorScale scale);

// A fragment shader. The platform supplies the version line and these declarations:
//   uniform sampler2D Image0;   // the source image, premultiplied
//   uniform vec2 Image0Size;    // its size in pixels
//   in vec2 SrcPos;             // the source position mapped onto this pixel, in source pixels
//   out vec4 FragColor;         // premultiplied output, blended source-over
// plus any `uniform float` the source declares. The source supplies main().
struct Shader;
// Compiles; on failure returns null and puts the compiler's text in *error.
Shader* CompileShader(std::string_view source, std::string* error);
// Releases a compiled shader. Null is ignored.
void FreeShader(Shader* shader);
// Draws a rectangle as large as `source`, placed by `placement`, through `shader`.
void DrawShaderRect(Image* target, Shader* shader, const Affine& placement,
                    std::span<const std::pair<const char*, float>> uniforms, Image* source);

// A screen layer: an offscreen picture laid out exactly like the screen (drawn in logical pixels
// at the window's device resolution), composited onto the screen texel for pixel in one quad.
// For pictures that many small shapes make and that change rarely.
Image* NewScreenLayer();
// Releases an image: one made by NewImage, NewImageRGBA or NewScreenLayer with its pixels, a
// sub-image only itself (free sub-images before the image they were cut from). Null is ignored.
void FreeImage(Image* image);
// False once the window's drawable has changed size since the layer was made.
bool ScreenLayerFits(const Image* layer);
// Makes every pixel transparent (queued in order with the drawing).
void ClearImage(Image* image);
// Copies onto the screen every pixel drawn on the layer since it was last cleared.
void DrawScreenLayer(Image* screen, Image* layer);

// Device pixels of the target as RGBA bytes, rows top to bottom (flushes pending drawing first).
// For the screen, (x, y) are device pixels of the window; for an image, its own pixels.
std::vector<uint8_t> ReadPixels(Image* target, int x, int y, int w, int h);

// Like DrawTriangles, but the vertex colours are already premultiplied multipliers of the
// source's premultiplied colour (images and text use this; their colour scale is applied as is).
void DrawTrianglesPremultiplied(Image* target, std::span<const Vertex> vertices,
                                std::span<const uint32_t> indices, Image* source);
// Replaces a region of an image's pixels with premultiplied RGBA bytes.
void WriteImageRegion(Image* image, int x, int y, int w, int h, const uint8_t* premultipliedRgba);
// A transparent image of one channel, a quarter of an RGBA image's memory: drawn, it reads as
// white with that channel as coverage, which is all glyphs and the shapes' white pixel need.
Image* NewCoverageImage(int w, int h);
// Replaces a region of a coverage image, one byte per pixel.
void WriteImageCoverage(Image* image, int x, int y, int w, int h, const uint8_t* coverage);
// Makes a coverage image `h` rows tall (a power of two), keeping its pixels where they are; the
// new rows are transparent. The image and every sub-image of it stay valid.
void GrowCoverageImage(Image* image, int h);
// Device pixels per target pixel (the screen's scale; 1 for images).
double TargetScale(const Image* target);
// The device position of a target point and back (identity for images).
void TargetToDevice(const Image* target, double x, double y, double* dx, double* dy);
void DeviceToTarget(const Image* target, double dx, double dy, double* x, double* y);

// Submits pending drawing and waits until the GPU has finished it (benchmarks).
void FinishGpu();

// Used by the window layer.
void GpuInit();           // after the GL context exists
void BeginScreenFrame();  // clears the window black and readies the screen target
void FlushDrawing();      // submits everything pending
void GpuShutdown();       // releases the GL objects of GpuInit, before the context goes

}  // namespace platform
