#include "show/show.h"

#include <cmath>

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "platform/files/assets.h"
#include "platform/gpu/atlas.h"
#include "platform/base/fatal.h"
#include "platform/files/png.h"

namespace show {

// Shapes name the atlas's white pixel as their source, so that they batch with text.
void Init() { platform::AtlasWhitePixel(); }

namespace {
// Fonts parsed for faces, by the bytes they were parsed from, in the order they were parsed.
struct ParsedFont {
  const uint8_t* bytes;
  size_t size;
  platform::Font* font;
};
std::vector<ParsedFont> parsedFonts;
}  // namespace

void Quit() {
  // Newest first: each was made after the ones it may depend on.
  for (auto it = parsedFonts.rbegin(); it != parsedFonts.rend(); ++it) platform::FreeFont(it->font);
  parsedFonts.clear();
}

void ColorDismantlingIM(double* r, double* g, double* b, int64_t color) {
  const int64_t d2 = 16 * 16 * 16 * 16, d1 = 16 * 16, d0 = 1;
  int64_t red = color / d2;
  int64_t green = color / d1 - red * 0x100;
  int64_t blue = color / d0 - red * 0x10000 - green * 0x100;
  *r = static_cast<double>(red);
  *g = static_cast<double>(green);
  *b = static_cast<double>(blue);
}

Path BoxPath(float x1, float x2, float y1, float y2) {
  Path p;
  p.MoveTo(x1, y1);
  p.LineTo(x1, y2);
  p.LineTo(x2, y2);
  p.LineTo(x2, y1);
  p.Close();
  return p;
}

Path CirclePath(float x, float y, float radius, float rad1, float rad2) {
  Path p;
  p.MoveTo(x, y);
  p.Arc(x, y, radius, rad1, rad2);
  p.Close();
  return p;
}

Path ArcBoxPath(float x1, float x2, float y1, float y2, float arcsize) {
  const float a = arcsize;
  Path p;
  p.MoveTo(x1 + a, y1);
  p.LineTo(x2 - a, y1);
  p.ArcTo(x2, y1, x2, y1 + a, a);
  p.LineTo(x2, y1 + a);
  p.LineTo(x2, y2 - a);
  p.ArcTo(x2, y2, x2 - a, y2, a);
  p.LineTo(x2 - a, y2);
  p.LineTo(x1 + a, y2);
  p.ArcTo(x1, y2, x1, y2 - a, a);
  p.LineTo(x1, y2 - a);
  p.LineTo(x1, y1 + a);
  p.ArcTo(x1, y1, x1 + a, y1, a);
  p.Close();
  return p;
}

Path TringlePath(float x1, float x2, float x3, float y1, float y2, float y3) {
  Path p;
  p.MoveTo(x1, y1);
  p.LineTo(x2, y2);
  p.LineTo(x3, y3);
  p.Close();
  return p;
}

Path IsoscelesPath(float x, float y, float w, float h, bool turn) {
  if (!turn) return TringlePath(x, x + w / 2, x - w / 2, y + h, y, y);
  return TringlePath(x + w, x, x, y, y + h / 2, y - h / 2);
}

Path CrossPath(float x, float y, float w, float h) {
  const float hw = w / 2, hh = h / 2;
  Path p;
  p.MoveTo(x - hw, y - hh);
  p.LineTo(x + hw, y + hh);
  p.MoveTo(x - hw, y + hh);
  p.LineTo(x + hw, y - hh);
  p.Close();
  return p;
}

TriOptions StdShowOptTri(bool Fill, bool antiAlias) { return TriOptions{Fill, antiAlias}; }

namespace {
// The device scale of the target being drawn, for flattening stroke joins.
double strokeScale = 1;
}  // namespace

void retPathDrawer(pathDrawer* out, const Path& path, bool Fill, float nonFillLineSize, int64_t Color,
                   double alpha) {
  static platform::Triangles tris;
  if (Fill) {
    platform::TessellateFill(path, &tris);
  } else {
    platform::TessellateStroke(path, nonFillLineSize, strokeScale, &tris);
  }
  double r, g, b;
  ColorDismantlingIM(&r, &g, &b, Color);
  const float fr = static_cast<float>(r) / 255.0f, fg = static_cast<float>(g) / 255.0f,
              fb = static_cast<float>(b) / 255.0f, fa = static_cast<float>(alpha);
  out->vs.clear();
  for (const platform::PathPoint& pt : tris.points) {
    out->vs.push_back({pt.x, pt.y, platform::kNoSource, platform::kNoSource, fr, fg, fb, fa});
  }
  out->is.assign(tris.indices.begin(), tris.indices.end());
  out->overlapFree = tris.overlapFree;
}

void pathDrawer::ShowTriangles(Image* target, const TriOptions& options) const {
  // Even-odd over triangles that never overlap paints exactly what painting them all does,
  // so convex shapes skip the stencil pass.
  platform::FillRule rule =
      options.evenOdd && !overlapFree ? platform::FillRule::EvenOdd : platform::FillRule::PaintAll;
  platform::DrawTriangles(target, vs, is, platform::AtlasWhitePixel(), rule);
}

void ShowPath(Image* target, const TriOptions& options, const Path& path, bool Fill, float nonFillLineSize,
              int64_t Color, double alpha) {
  // One drawer reused by every call: shapes are rebuilt each frame, their buffers need not be.
  static pathDrawer drawer;
  strokeScale = platform::TargetScale(target);
  retPathDrawer(&drawer, path, Fill, nonFillLineSize, Color, alpha);
  drawer.ShowTriangles(target, options);
}

void ShowPathStd(Image* target, const Path& path, bool Fill, float nonFillLineSize, int64_t Color, double alpha,
                 bool antiAlias) {
  ShowPath(target, StdShowOptTri(Fill, antiAlias), path, Fill, nonFillLineSize, Color, alpha);
}

void LoadImage(Image** PicPointer, const std::string& Path) {
  platform::Pixels px;
  std::string error;
  if (!platform::DecodePngFile(Path, &px, &error)) platform::Fatal(error);
  *PicPointer = platform::NewImageRGBAConsuming(px.width, px.height, std::move(px.rgba));
}

ImgOptions StdShowOpt(Image* Pic, double size, double x, double y, double rad, double alpha, bool setUnder,
                      double sizeX, double sizeY) {
  const double w = platform::ImageWidth(Pic), h = platform::ImageHeight(Pic);
  const double sw = w * sizeX * size, sh = h * sizeY * size;
  ImgOptions o;
  o.geo.Scale(size * sizeX, size * sizeY);
  o.geo.Translate(-sw / 2, -sh / 2);
  if (setUnder) o.geo.Translate(0, -sh / 2);
  o.geo.Rotate(rad);
  o.geo.Translate(x, y);
  const auto a = static_cast<float>(alpha);
  o.color = {a, a, a, a};
  return o;
}

void ShowImgStd(Image* screen, Image* Pic, double size, double x, double y, double rad, bool setUnder,
                double sizeX, double sizeY, double alpha) {
  ImgOptions o = StdShowOpt(Pic, size, x, y, rad, alpha, setUnder, sizeX, sizeY);
  platform::DrawImage(screen, Pic, o.geo, o.color);
}

TextOptions StdShowOptPri(double x, double y, double lineSpace, int64_t Color, float alpha) {
  (void)alpha;  // every caller passes 1; the colour code alone sets the text's colour
  double r, g, b;
  ColorDismantlingIM(&r, &g, &b, Color);
  TextOptions o;
  o.x = x;
  o.y = y;
  o.lineSpace = lineSpace;
  o.color = {static_cast<float>(r / 255), static_cast<float>(g / 255), static_cast<float>(b / 255), 1};
  return o;
}

void PrintShowStd(Image* screen, std::string_view format, Face* afont, double x, double y, double lineSpace,
                  int64_t Color, float alpha) {
  TextOptions o = StdShowOptPri(x, y, lineSpace, Color, alpha);
  platform::DrawText(screen, afont, format, o.x, o.y, o.lineSpace, o.color);
}

void PrintShowOrg(Image* screen, std::string_view format, Face* afont, double x, double y, double lineSpace) {
  platform::DrawText(screen, afont, format, x, y, lineSpace, platform::ColorScale{});
}

namespace {
// The font parsed from these bytes, parsing them the first time; null with *error when they
// do not parse.
platform::Font* FontOf(std::span<const uint8_t> bytes, std::string* error) {
  for (const ParsedFont& p : parsedFonts) {
    if (p.bytes == bytes.data() && p.size == bytes.size()) return p.font;
  }
  platform::Font* font = platform::ParseFont(bytes, error);
  if (font) parsedFonts.push_back({bytes.data(), bytes.size(), font});
  return font;
}

// Null while the font's bytes are not there (the browser lays them after the first picture).
platform::Font* Fallback() {
  static bool unreadable = false;  // asked again for every character the faces lack
  if (unreadable) return nullptr;
  std::span<const uint8_t> bytes = FallbackFontBytes();
  if (bytes.empty()) return nullptr;
  std::string error;
  platform::Font* font = FontOf(bytes, &error);
  unreadable = font == nullptr;
  return font;
}
}  // namespace

void GetNewFontBin(Face** ff, std::span<const uint8_t> ftBinary, double fsiz, double fdpi) {
  fsiz /= DoubleSize;
  fdpi *= DoubleSize;
  std::string error;
  platform::Font* font = FontOf(ftBinary, &error);
  if (!font) platform::Fatal(error);
  platform::FreeFace(*ff);  // the slot owns its face: making it again replaces it
  *ff = platform::NewFace(font, Fallback, fsiz, fdpi);
}

void FreeFontBin(Face** ff) {
  platform::FreeFace(*ff);
  *ff = nullptr;
}

std::span<const uint8_t> RegularFontBytes() { return platform::Asset(kRegularFont); }
std::span<const uint8_t> HeavyFontBytes() { return platform::Asset(kHeavyFont); }
std::span<const uint8_t> FallbackFontBytes() { return platform::Asset(kFallbackFont); }

}  // namespace show
