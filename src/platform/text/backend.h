#pragma once
// What each edition's font rasteriser implements for the common text layer (text.cpp), one line
// each: fonts opened from bytes, whether a font has a character, and one glyph at a time rendered
// as coverage at a pixel size. Desktop: FreeType with light (vertical-only) hinting; browser:
// stb_truetype.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform::raster {

struct FontData;  // one opened font; the bytes must outlive it

// Null with *error when the bytes are not a font the rasteriser can use.
FontData* OpenFont(std::span<const uint8_t> bytes, std::string* error);
void CloseFont(FontData* font);
// The ascender as a fraction of the em.
double AscenderPerEm(const FontData* font);
bool HasGlyph(FontData* font, int codepoint);

struct GlyphBitmap {
  int w = 0, h = 0;      // coverage size in device pixels
  int left = 0, top = 0; // offset of the bitmap from the pen on the baseline (top grows upwards)
  double advance = 0;    // device pixels
  std::vector<uint8_t> coverage;  // w * h bytes, rows top to bottom
};
// Renders `codepoint` with the em `em26_6` 64ths of a device pixel. False when it cannot
// (the caller then draws nothing and does not advance).
bool RenderGlyph(FontData* font, int codepoint, long em26_6, GlyphBitmap* out);

}  // namespace platform::raster
