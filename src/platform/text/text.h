#pragma once
// Text: faces of a size, glyphs rasterised by the edition's rasteriser (backend.h) at the
// screen's device scale into the shared atlas, and a per-glyph fallback font for characters the
// face lacks.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/gpu/geom.h"
#include "platform/gpu/gpu.h"

namespace platform {

struct Font;  // parsed font bytes (the bytes must outlive it)
struct Face;  // a font at one size, with its glyph cache

Font* ParseFont(std::span<const uint8_t> bytes, std::string* error);
// Releases a font; every face made from it must be freed first. Null is ignored.
void FreeFont(Font* font);
// Gives the fallback font, or null while it is not there (yet).
using FontSource = Font* (*)();
// `fallback` may be null. It is asked for the fallback font the first time the face lacks a
// character, and again until it gives one: the browser's single page lays its largest font
// after the first picture. Until then such a character takes its place blank. The em is
// sizePx * dpi / 72 logical pixels. The fonts must outlive the face.
Face* NewFace(Font* font, FontSource fallback, double sizePx, double dpi);
// Releases a face. Its glyphs stay in the atlas until the atlas recycles them. Null is ignored.
void FreeFace(Face* face);
// Distance from the top of the first line's box to its baseline, in logical pixels.
double FaceAscent(const Face* face);

// Draws UTF-8 text with (x, y) the top-left of the first line's box: the first baseline one
// ascent below y, each newline moving the baseline `lineSpace` further down. The glyphs are
// white coverage scaled by `scale`.
void DrawText(Image* target, Face* face, std::string_view utf8, double x, double y, double lineSpace,
              ColorScale scale);

}  // namespace platform
