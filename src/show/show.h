#pragma once
// The program's drawing primitives: colour codes, shape paths and their filling and stroking,
// images, text and font faces. Everything here draws through the platform layer.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gpu/geom.h"
#include "platform/gpu/gpu.h"
#include "platform/files/path.h"
#include "platform/text/text.h"

namespace show {

using platform::Image;
using platform::Path;
using Face = platform::Face;

// Asset paths of the fonts: the regular (Bold) and heavy (ExtraBold) cuts, and the font that
// supplies glyphs both lack (full-width Latin letters, rarer kanji).
inline constexpr const char* kRegularFont = "font/Mplus1-Bold.otf";
inline constexpr const char* kHeavyFont = "font/Mplus1-ExtraBold.otf";
inline constexpr const char* kFallbackFont = "font/BIZUDGothic-Bold.ttf";

constexpr int DoubleSize = 1;

// ---- Shapes ----

// Module start-up: readies the atlas with its white pixel, which every shape names as its source.
void Init();
// Releases every font parsed for faces; every face must be freed before.
void Quit();

void ColorDismantlingIM(double* r, double* g, double* b, int64_t color);

Path BoxPath(float x1, float x2, float y1, float y2);
Path CirclePath(float x, float y, float radius, float rad1, float rad2);
Path ArcBoxPath(float x1, float x2, float y1, float y2, float arcsize);
template <class F>  // F: float t -> std::pair<float, float>
Path FunctionPath(F f, float tmin, float tmax, float resolution);
Path IsoscelesPath(float x, float y, float w, float h, bool turn);
Path CrossPath(float x, float y, float w, float h);
Path TringlePath(float x1, float x2, float x3, float y1, float y2, float y3);

struct TriOptions {
  bool evenOdd = false;
  bool antiAlias = false;
};
TriOptions StdShowOptTri(bool Fill, bool antiAlias);

// The triangles of one path, ready to draw.
struct pathDrawer {
  std::vector<platform::Vertex> vs;
  std::vector<uint32_t> is;
  bool overlapFree = true;  // even-odd can skip its stencil pass
  void ShowTriangles(Image* target, const TriOptions& options) const;
};

void retPathDrawer(pathDrawer* out, const Path& path, bool Fill, float nonFillLineSize, int64_t Color,
                   double alpha);
void ShowPath(Image* target, const TriOptions& options, const Path& path, bool Fill, float nonFillLineSize,
              int64_t Color, double alpha);
// The one entry other modules call to fill (Fill) or stroke a path in a colour code.
void ShowPathStd(Image* target, const Path& path, bool Fill, float nonFillLineSize, int64_t Color, double alpha,
                 bool antiAlias);

// ---- Images ----

// Loads a PNG relative to the working directory; a missing or broken file is fatal.
void LoadImage(Image** PicPointer, const std::string& Path);

struct ImgOptions {
  platform::Affine geo;
  platform::ColorScale color;
};
ImgOptions StdShowOpt(Image* Pic, double size, double x, double y, double rad, double alpha, bool setUnder,
                      double sizeX, double sizeY);
void ShowImgStd(Image* screen, Image* Pic, double size, double x, double y, double rad, bool setUnder,
                double sizeX, double sizeY, double alpha);

// ---- Text ----

struct TextOptions {
  double x = 0, y = 0, lineSpace = 0;
  platform::ColorScale color;
};
TextOptions StdShowOptPri(double x, double y, double lineSpace, int64_t Color, float alpha);
void PrintShowStd(Image* screen, std::string_view format, Face* afont, double x, double y, double lineSpace,
                  int64_t Color, float alpha);
void PrintShowOrg(Image* screen, std::string_view format, Face* afont, double x, double y, double lineSpace);
// Stores a face of `fsiz` at `fdpi` made from the font bytes, which are parsed once however many
// faces are made from them (fatal when they do not parse).
void GetNewFontBin(Face** ff, std::span<const uint8_t> ftBinary, double fsiz, double fdpi);
// Releases a face made by GetNewFontBin and empties the pointer.
void FreeFontBin(Face** ff);

// The bytes of the two program fonts and of their fallback from the asset set.
std::span<const uint8_t> RegularFontBytes();
std::span<const uint8_t> HeavyFontBytes();
std::span<const uint8_t> FallbackFontBytes();

// ---- template definition ----
template <class F>
Path FunctionPath(F f, float tmin, float tmax, float resolution) {
  Path p;
  auto first = f(tmin);
  p.MoveTo(first.first, first.second);
  for (float t = tmin + resolution; t < tmax; t += resolution) {
    auto pt = f(t);
    p.LineTo(pt.first, pt.second);
  }
  return p;
}

}  // namespace show
