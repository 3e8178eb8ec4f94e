#pragma once
// Which font draws a character, the same on the screen and on paper: the face's own font where it
// has the glyph, else the fallback where only that has it. A character neither has stays with
// the face's own font, which draws its missing-glyph box.

namespace platform {

enum class GlyphFont {
  Own,
  Fallback,
  // The face lacks the character and its fallback font is not there yet: the screen leaves the
  // character blank until it comes.
  Awaited,
};

// `ownHas`: the face's own font has the glyph. `fallbackHas`: the fallback font is there and has
// it. `fallbackAwaited`: there is no fallback font yet, but one may still come.
constexpr GlyphFont ChooseGlyphFont(bool ownHas, bool fallbackHas, bool fallbackAwaited = false) {
  if (ownHas) return GlyphFont::Own;
  if (fallbackHas) return GlyphFont::Fallback;
  return fallbackAwaited ? GlyphFont::Awaited : GlyphFont::Own;
}

}  // namespace platform
