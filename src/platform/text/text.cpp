#include "platform/text/text.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "platform/gpu/screen_map.h"
#include "platform/gpu/atlas.h"
#include "platform/base/fatal.h"
#include "platform/text/backend.h"
#include "platform/text/glyph_font.h"
#include "platform/base/utf8.h"

namespace platform {

// One opened font serves every face made from it: the rasteriser keeps the size last set, so
// faces of different sizes share it instead of each holding a copy of the font's tables.
struct Font {
  raster::FontData* data = nullptr;
};

namespace {

// Glyphs are rasterised as coverage into the shared atlas, so text draws through the same path
// as images and batches with shapes.
struct Glyph {
  int x = 0, y = 0, w = 0, h = 0;  // in the atlas
  int left = 0, top = 0;           // bitmap offset from the pen, device pixels
  double advance = 0;              // device pixels
};

}  // namespace

struct Face {
  raster::FontData* primary = nullptr;   // owned by its Font
  raster::FontData* fallback = nullptr;  // owned by its Font
  FontSource fallbackSource = nullptr;
  double em = 0;      // logical pixels
  double ascent = 0;  // logical pixels
  // Glyphs of every size this face has been drawn at (each window scale gives another size), by
  // size and character, until the atlas is recycled.
  std::unordered_map<uint64_t, Glyph> glyphs;
  unsigned generation = 0;
  raster::GlyphBitmap bitmap;  // scratch, reused for every glyph rasterised
  Glyph waitingGlyph;          // the blank given while the fallback is awaited

  static uint64_t Key(long size26_6, int cp) {
    return (static_cast<uint64_t>(size26_6) << 32) | static_cast<uint32_t>(cp);
  }

  const Glyph* Find(long size26_6, int cp) {
    if (generation != AtlasGeneration()) {
      glyphs.clear();
      generation = AtlasGeneration();
    }
    auto it = glyphs.find(Key(size26_6, cp));
    return it == glyphs.end() ? nullptr : &it->second;
  }

  // Rasterises a glyph into the atlas. When the atlas is full, `beforeRecycle` runs first (the
  // caller draws what it has laid out with the glyphs as they are), then the atlas starts over.
  template <class F>
  const Glyph& Add(long size26_6, int cp, F beforeRecycle) {
    const bool ownHas = raster::HasGlyph(primary, cp);
    // The fallback is asked for only once a character needs it.
    if (!ownHas && !fallback && fallbackSource) {
      if (Font* later = fallbackSource()) fallback = later->data;
    }
    const GlyphFont use = ChooseGlyphFont(ownHas, fallback && raster::HasGlyph(fallback, cp),
                                          !fallback && fallbackSource);
    raster::FontData* f = use == GlyphFont::Fallback ? fallback : primary;
    Glyph g;
    if (use == GlyphFont::Awaited) {
      // Blank and not kept, so that the character is drawn properly once the font is there.
      if (raster::RenderGlyph(f, cp, size26_6, &bitmap)) g.advance = bitmap.advance;
      waitingGlyph = g;
      return waitingGlyph;
    }
    if (raster::RenderGlyph(f, cp, size26_6, &bitmap)) {
      g.w = bitmap.w;
      g.h = bitmap.h;
      g.left = bitmap.left;
      g.top = bitmap.top;
      g.advance = bitmap.advance;
      if (g.w > 0 && g.h > 0) {
        bool placed = AtlasAllocate(g.w, g.h, false, &g.x, &g.y);
        if (!placed) {
          beforeRecycle();
          AtlasResetTemporary();
          Find(size26_6, cp);  // drops the stale rooms
          placed = AtlasAllocate(g.w, g.h, false, &g.x, &g.y);
        }
        if (placed) {
          WriteImageCoverage(AtlasImage(), g.x, g.y, g.w, g.h, bitmap.coverage.data());
        } else {
          // Larger than the whole atlas: drawn as nothing rather than over other rooms.
          g.w = g.h = 0;
        }
      }
    }
    return glyphs.emplace(Key(size26_6, cp), g).first->second;
  }
};

Font* ParseFont(std::span<const uint8_t> bytes, std::string* error) {
  raster::FontData* data = raster::OpenFont(bytes, error);
  if (!data) return nullptr;
  return new Font{data};
}

void FreeFont(Font* font) {
  if (!font) return;
  raster::CloseFont(font->data);
  delete font;
}

Face* NewFace(Font* font, FontSource fallback, double sizePx, double dpi) {
  auto* face = new Face;
  face->primary = font->data;
  face->fallbackSource = fallback;
  // The em in whole 64ths of a pixel, as a 26.6 size would hold it.
  face->em = std::round(sizePx * dpi / 72.0 * 64.0) / 64.0;
  face->ascent = face->em * raster::AscenderPerEm(face->primary);
  return face;
}

void FreeFace(Face* face) { delete face; }

double FaceAscent(const Face* face) { return face->ascent; }

void DrawText(Image* target, Face* face, std::string_view utf8, double x, double y, double lineSpace,
              ColorScale scale) {
  static std::vector<Vertex> quads;
  static std::vector<uint32_t> idx;
  quads.clear();
  idx.clear();
  double s = TargetScale(target);
  const long size26_6 = std::lround(face->em * s * 64);
  double dx, dy;
  TargetToDevice(target, x, y, &dx, &dy);
  // Glyphs are placed on whole device pixels so they stay sharp.
  double penX = std::round(dx);
  double baseline = std::round(dy + face->ascent * s);
  double lineStartX = penX;
  auto flush = [&] {
    if (!quads.empty()) DrawTrianglesPremultiplied(target, quads, idx, AtlasImage());
    quads.clear();
    idx.clear();
  };
  // Past this device x nothing of a glyph can show (a generous bound for every kind of target).
  double right = 0, unusedY = 0;
  TargetToDevice(target, std::max(ImageWidth(target), kLogicalW), 0, &right, &unusedY);
  right = std::max(right, static_cast<double>(CurrentMap().deviceW)) + 2 * face->em * s;
  for (size_t i = 0; i < utf8.size();) {
    if (penX > right) {
      // The rest of this line cannot show: skip to the next one rather than lay out a line
      // of any length (a roster line of a megabyte) glyph by glyph every frame.
      const size_t lf = utf8.find('\n', i);
      if (lf == std::string_view::npos) break;
      i = lf;
    }
    int cp = DecodeUtf8(utf8, &i);
    // Control characters other than LF (a roster may carry them) show as U+FFFD too.
    if ((cp < 0x20 && cp != '\n') || (cp >= 0x7F && cp < 0xA0)) cp = 0xFFFD;
    if (cp == '\n') {
      penX = lineStartX;
      baseline = std::round(baseline + lineSpace * s);
      continue;
    }
    const Glyph* found = face->Find(size26_6, cp);
    // Should the atlas fill up, the quads laid out so far are drawn before it starts over.
    const Glyph& g = found ? *found : face->Add(size26_6, cp, flush);
    // A glyph wholly left of the target only moves the pen.
    if (g.w > 0 && g.h > 0 && std::round(penX) + g.left + g.w >= 0) {
      double gx0 = std::round(penX) + g.left, gy0 = baseline - g.top;
      double corners[4][2] = {{gx0, gy0}, {gx0 + g.w, gy0}, {gx0 + g.w, gy0 + g.h}, {gx0, gy0 + g.h}};
      float src[4][2] = {{float(g.x), float(g.y)},
                         {float(g.x + g.w), float(g.y)},
                         {float(g.x + g.w), float(g.y + g.h)},
                         {float(g.x), float(g.y + g.h)}};
      auto base = static_cast<uint32_t>(quads.size());
      for (int k = 0; k < 4; ++k) {
        double lx, ly;
        DeviceToTarget(target, corners[k][0], corners[k][1], &lx, &ly);
        quads.push_back({static_cast<float>(lx), static_cast<float>(ly), src[k][0], src[k][1], scale.r, scale.g,
                         scale.b, scale.a});
      }
      const uint32_t q[6] = {0, 1, 2, 0, 2, 3};
      for (uint32_t v : q) idx.push_back(static_cast<uint32_t>(base + v));
    }
    penX += g.advance;
  }
  flush();
}

}  // namespace platform
