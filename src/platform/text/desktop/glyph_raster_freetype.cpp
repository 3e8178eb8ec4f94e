// Glyph rasterising on FreeType: light hinting (vertical only), 8-bit coverage.
#include <ft2build.h>
#include FT_FREETYPE_H

#include "platform/base/fatal.h"
#include "platform/text/backend.h"

namespace platform::raster {

struct FontData {
  FT_Face face = nullptr;
  long size = -1;  // the em last set, in 26.6 pixels: setting it is not free
};

namespace {

// The library lives while any font is open: made with the first, released with the last.
FT_Library library = nullptr;
int openFonts = 0;

FT_Library Library() {
  if (!library && FT_Init_FreeType(&library)) Fatal("freetype: cannot initialise");
  return library;
}

void ReleaseLibraryIfUnused() {
  if (openFonts == 0 && library) {
    FT_Done_FreeType(library);
    library = nullptr;
  }
}

}  // namespace

FontData* OpenFont(std::span<const uint8_t> bytes, std::string* error) {
  FT_Face face = nullptr;
  FT_Error err = FT_New_Memory_Face(Library(), bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face);
  if (err) {
    ReleaseLibraryIfUnused();
    const char* text = FT_Error_String(err);
    *error = std::string("font: ") + (text ? text : "cannot parse font (error " + std::to_string(err) + ")");
    return nullptr;
  }
  // FreeType also opens fonts it cannot draw at every size (bitmap fonts, fonts without Unicode
  // characters): refuse them here, so start-up fails with a clear message instead of blank text.
  const char* refused = nullptr;
  if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
    refused = "font: not a scalable outline font";
  } else if (!face->charmap || face->charmap->encoding != FT_ENCODING_UNICODE) {
    refused = "font: no Unicode character map";
  } else if (FT_Set_Char_Size(face, 0, 15 * 64, 72, 72) != 0) {
    refused = "font: cannot be sized";
  }
  if (refused) {
    FT_Done_Face(face);
    *error = refused;
    return nullptr;
  }
  ++openFonts;
  return new FontData{face};
}

void CloseFont(FontData* font) {
  if (!font) return;
  FT_Done_Face(font->face);
  delete font;
  --openFonts;
  ReleaseLibraryIfUnused();
}

double AscenderPerEm(const FontData* font) {
  return static_cast<double>(font->face->ascender) / font->face->units_per_EM;
}

bool HasGlyph(FontData* font, int codepoint) {
  return FT_Get_Char_Index(font->face, static_cast<FT_ULong>(codepoint)) != 0;
}

bool RenderGlyph(FontData* font, int codepoint, long em26_6, GlyphBitmap* out) {
  if (font->size != em26_6) {
    if (FT_Set_Char_Size(font->face, 0, em26_6, 72, 72)) return false;
    font->size = em26_6;
  }
  FT_UInt index = FT_Get_Char_Index(font->face, static_cast<FT_ULong>(codepoint));
  if (FT_Load_Glyph(font->face, index, FT_LOAD_TARGET_LIGHT | FT_LOAD_RENDER) != 0) return false;
  FT_GlyphSlot slot = font->face->glyph;
  const FT_Bitmap& bm = slot->bitmap;
  out->w = static_cast<int>(bm.width);
  out->h = static_cast<int>(bm.rows);
  out->left = slot->bitmap_left;
  out->top = slot->bitmap_top;
  out->advance = slot->advance.x / 64.0;
  out->coverage.resize(static_cast<size_t>(out->w) * out->h);
  for (int row = 0; row < out->h; ++row) {
    const uint8_t* src = bm.buffer + static_cast<ptrdiff_t>(row) * bm.pitch;
    std::copy(src, src + out->w, out->coverage.begin() + static_cast<ptrdiff_t>(row) * out->w);
  }
  return true;
}

}  // namespace platform::raster
