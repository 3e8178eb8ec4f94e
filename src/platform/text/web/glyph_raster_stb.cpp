// Glyph rasterising on stb_truetype (TrueType and CFF outlines), 8-bit coverage. Advances are
// rounded to whole pixels as the desktop's hinted ones are, so lines measure the same.
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>

#include "platform/text/backend.h"

namespace platform::raster {

struct FontData {
  // Holds a pointer into the caller's bytes rather than a copy, which is why they must outlive the
  // font.
  stbtt_fontinfo info;
};

FontData* OpenFont(std::span<const uint8_t> bytes, std::string* error) {
  auto* font = new FontData;
  // Empty input takes the same -1 path as bytes stb does not recognise, so stb never reads from an
  // empty span.
  const int offset = bytes.empty() ? -1 : stbtt_GetFontOffsetForIndex(bytes.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&font->info, bytes.data(), offset)) {
    delete font;
    *error = "font: cannot parse font";
    return nullptr;
  }
  return font;
}

void CloseFont(FontData* font) { delete font; }

double AscenderPerEm(const FontData* font) {
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&font->info, &ascent, &descent, &gap);
  // At one pixel per em the scale is 1 / unitsPerEm: 1536 units of a 2048-unit em give 0.75, which
  // NewFace multiplies by its em.
  return ascent * static_cast<double>(stbtt_ScaleForMappingEmToPixels(&font->info, 1.0f));
}

bool HasGlyph(FontData* font, int codepoint) { return stbtt_FindGlyphIndex(&font->info, codepoint) != 0; }

bool RenderGlyph(FontData* font, int codepoint, long em26_6, GlyphBitmap* out) {
  // Leaves out untouched; Face::Add then keeps a blank glyph with no advance.
  if (em26_6 <= 0) return false;
  const float scale = stbtt_ScaleForMappingEmToPixels(&font->info, static_cast<float>(em26_6 / 64.0));
  const int glyph = stbtt_FindGlyphIndex(&font->info, codepoint);
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetGlyphBitmapBox(&font->info, glyph, scale, scale, &x0, &y0, &x1, &y1);
  int advance = 0, bearing = 0;
  stbtt_GetGlyphHMetrics(&font->info, glyph, &advance, &bearing);
  out->w = std::max(0, x1 - x0);
  out->h = std::max(0, y1 - y0);
  out->left = x0;
  // stb's y grows downward from the baseline, so y0 = -12 becomes a top of 12, which DrawText
  // subtracts from the baseline.
  out->top = -y0;
  out->advance = std::round(advance * scale);
  // Clears what the previous glyph left in the reused bitmap; an empty box still returns its
  // advance.
  out->coverage.assign(static_cast<size_t>(out->w) * out->h, 0);
  if (out->w > 0 && out->h > 0) {
    stbtt_MakeGlyphBitmap(&font->info, out->coverage.data(), out->w, out->h, out->w, scale, scale, glyph);
  }
  return true;
}

}  // namespace platform::raster
