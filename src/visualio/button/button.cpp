/*
 * Builds buttons, draws them and tests the cursor against the place they were last drawn. Depict
 * stores the centre in mdx and mdy and the hit tests read it back, so a test made before a frame's
 * Depict still uses the earlier position. EnterM and PushedM each take one half of
 * EnterAndPushedM's answer.
 */
#include "visualio/button/button.h"

#include "collision/collision.h"

namespace button {

namespace {
constexpr float kArcSize = 15;
}

Button MakeNewButton(Shape s, float w, float h, int64_t color, double alpha, bool antialias, float linesize,
                     int64_t linecolor) {
  Button b;
  b.mdx = DefaultLock;
  b.mdy = DefaultLock;
  b.width = w;
  b.height = h;
  b.buttonColor = color;
  b.buttonAlpha = alpha;
  b.buttonShape = s;
  b.antiAlias = antialias;
  b.lineSize = linesize;
  b.lineColor = linecolor;
  return b;
}

void Button::SetColorA(int64_t color, double alpha) {
  buttonColor = color;
  buttonAlpha = alpha;
}

void Button::SetA(double alpha) { buttonAlpha = alpha; }

void Button::SetLineColor(int64_t color) { lineColor = color; }

void Button::SetDefaultLock(float lock) {
  mdx = lock;
  mdy = lock;
}

void Button::Depict(show::Image* target, float midX, float midY) {
  // Half sizes, since the path is given by its edges: width 100 at midX 320 spans 270 to 370.
  const float w = width / 2;
  const float h = height / 2;
  mdx = midX;
  mdy = midY;
  show::Path path;
  switch (buttonShape) {
    case BoxS:
      path = show::BoxPath(midX - w, midX + w, midY - h, midY + h);
      break;
    case UnSharpS:
      path = show::ArcBoxPath(midX - w, midX + w, midY - h, midY + h, kArcSize);
      break;
    default:
      // An unknown shape draws nothing, though its centre has already been recorded;
      // EnterAndPushedM refuses it as well.
      return;
  }
  show::ShowPathStd(target, path, true, 0, buttonColor, buttonAlpha, antiAlias);
  // The outline shares buttonAlpha, so alpha 0 hides it along with the fill.
  if (lineSize > 0) show::ShowPathStd(target, path, false, lineSize, lineColor, buttonAlpha, antiAlias);
}

std::pair<bool, bool> Button::EnterAndPushedM(double mouseX, double mouseY, bool mouseClicked) const {
  if (buttonShape != BoxS && buttonShape != UnSharpS) return {false, false};
  // The rounded corners count as inside: the whole bounding box is the hit area.
  const bool enter = collision::BoxCol(mouseX, mouseY, mdx, mdy, width, height, 0);
  return {enter, enter && mouseClicked};
}

bool Button::EnterM(double mouseX, double mouseY) const { return EnterAndPushedM(mouseX, mouseY, false).first; }

bool Button::PushedM(double mouseX, double mouseY, bool mouseClicked) const {
  return EnterAndPushedM(mouseX, mouseY, mouseClicked).second;
}

}  // namespace button
