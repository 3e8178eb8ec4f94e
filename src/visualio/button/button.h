#pragma once
// A box or rounded box that remembers where it was last drawn and answers hover and press
// questions about the cursor. It keeps no press state: edges come from the input packages.
#include <cstdint>
#include <utility>

#include "show/show.h"

namespace button {

using Shape = unsigned;
constexpr Shape BoxS = 0;      // plain box
constexpr Shape UnSharpS = 1;  // corners rounded with radius 15

// The centre of a button that has not been drawn: no cursor on the screen reaches it.
constexpr float DefaultLock = -1000;

struct Button {
  float mdx = DefaultLock, mdy = DefaultLock;  // centre of the last draw
  float width = 0, height = 0;
  int64_t buttonColor = 0;
  double buttonAlpha = 1;
  Shape buttonShape = BoxS;
  bool antiAlias = false;
  float lineSize = 0;  // 0: no outline
  int64_t lineColor = 0;

  float WidthSize() const { return width; }
  float HeightSize() const { return height; }
  void SetColorA(int64_t color, double alpha);
  void SetA(double alpha);
  void SetLineColor(int64_t color);
  void SetDefaultLock(float lock);

  // Draws the button centred on (midX, midY) and records that centre for the hit tests.
  void Depict(show::Image* target, float midX, float midY);

  // (cursor inside the whole bounding box, inside and clicked).
  std::pair<bool, bool> EnterAndPushedM(double mouseX, double mouseY, bool mouseClicked) const;
  bool EnterM(double mouseX, double mouseY) const;
  bool PushedM(double mouseX, double mouseY, bool mouseClicked) const;
};

Button MakeNewButton(Shape s, float w, float h, int64_t color, double alpha, bool antialias, float linesize,
                     int64_t linecolor);

}  // namespace button
