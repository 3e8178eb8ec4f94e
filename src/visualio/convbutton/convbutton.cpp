/*
 * Draws two labelled button styles on top of button::Button, which supplies the hit area and
 * remembers the centre. StandardButton draws first and picks the next colour afterwards, while
 * CoolButton2 tests the cursor first and colours its flames at once. The flames come from fireBox,
 * which fixes the sizes of a FireCurve; FunctionPath samples that curve into a path, and fireWave
 * ripples its sides.
 */
#include "visualio/convbutton/convbutton.h"

#include <cmath>

#include "input/sameinp/sameinp.h"

namespace convbutton {

namespace {

void drawLabel(show::Image* screen, float x, float y, std::string_view name, show::Face* font, double fontSize,
               int64_t fontColor, double nAddx, double nAddy) {
  if (name.empty()) return;
  const int n = CharCount(name);
  // Four characters at size 24 start 48 left of x and 16 above y, before nAddx and nAddy are
  // added.
  show::PrintShowStd(screen, name, font, x - fontSize * n / 2 + nAddx, y - fontSize * 2 / 3 + nAddy, fontSize,
                     fontColor, 1);
}

bool hovered(const button::Button& b) {
  return b.EnterM(static_cast<double>(sameinp::Mouse().x), static_cast<double>(sameinp::Mouse().y));
}

}  // namespace

int CharCount(std::string_view text) {
  int n = 0;
  for (unsigned char c : text) {
    // UTF-8 continuation bytes have the form 10xxxxxx; skipping them counts a three-byte kanji
    // once.
    if ((c & 0xC0) != 0x80) ++n;
  }
  return n;
}

// asin undoes sin only up to pi/2 and folds back beyond it: 1 stays 1, but 2 gives about 1.14.
float triwave(float v) { return static_cast<float>(std::asin(std::sin(static_cast<double>(v)))); }

float fireWave(float u) { return 3.0f * (triwave(0.3f * u) + triwave(0.7f * u)); }

FireCurve fireBox(float x, float y, float w, float h, float shif, float wavewidth) {
  // With w 60, h 40 and wavewidth 30, A is 2 and k is 20; w and wavewidth are divisors, so neither
  // may be zero.
  return FireCurve{x, w, h, shif, wavewidth, w / wavewidth, wavewidth * h / w, y - h / 2, y + h / 2};
}

std::pair<float, float> FireCurve::operator()(float t) const {
  const std::pair<float, float> topLeft{x - (A * fireWave(k + shif) + w), top};
  if (t == 0) return topLeft;
  if (t == 1) return {x + (A * fireWave(k + shif) + w), top};
  // With h 40, t from 2 to 41 runs down the right side, 42 and 43 give the bottom right corner,
  // and 44 to 83 climb the left side.
  if (t >= 2) {
    const float s = t - 2;
    if (s < h) return {x + A * fireWave(wavewidth * (top + s) / w + shif) + w, top + s};
    if (s == h || s == h + 1) return {x + (A * fireWave(-k + shif) + w), base};
    if (s >= h + 2) {
      const float r = s - (h + 2);
      // The phase matches the right side at the same height and the sign is turned, so the two
      // sides mirror each other about x.
      return {x - A * fireWave(wavewidth * (base - r) / w + shif) - w, base - r};
    }
  }
  return topLeft;
}

void StandardButton(button::Button& b, show::Image* screen, float x, float y, std::string_view name,
                    show::Face* font, double fontSize, int64_t afterColor, int64_t beforColor, int64_t fontColor,
                    double nAddx, double nAddy) {
  b.Depict(screen, x, y);
  drawLabel(screen, x, y, name, font, fontSize, fontColor, nAddx, nAddy);
  // Tested at the centre just recorded, so the new colour shows from the next frame.
  if (hovered(b)) {
    b.SetColorA(afterColor, 1);
  } else {
    b.SetColorA(beforColor, 1);
  }
}

void CoolButton2(button::Button& b, show::Image* screen, float x, float y, std::string_view name, show::Face* font,
                 double fontSize, int64_t /*afterColor*/, int64_t /*beforColor*/, int64_t fontColor, double nAddx,
                 double nAddy, float wavewidth, float shift) {
  const float W = b.WidthSize();
  const float H = b.HeightSize();
  int64_t outer = 0x5eff00, middle = 0xffff00, inner = 0xff6200;
  // Tested at the centre of the previous draw, before this frame's Depict moves it.
  if (hovered(b)) {
    outer = 0xf8abff;
    middle = 0x44b7ff;
    inner = 0x635bff;
  }
  // The base button stays invisible: only its hit area and recorded centre matter.
  b.SetA(0);
  b.Depict(screen, x, y);

  const float inH = 0.9f * H;
  // Painted from widest to narrowest, so each smaller flame covers the middle of the one before.
  show::ShowPathStd(screen, show::FunctionPath(fireBox(x, y, W / 2 + 6, H, shift, wavewidth), 0, 2 * H + 4, 1),
                    true, 0, outer, 1, false);
  show::ShowPathStd(screen, show::FunctionPath(fireBox(x, y, W / 2, H, shift, wavewidth), 0, 2 * H + 4, 1), true,
                    0, middle, 1, false);
  show::ShowPathStd(screen,
                    show::FunctionPath(fireBox(x, y, 0.9f * W / 2, inH, shift, wavewidth), 0, 2 * H * 0.9f + 4, 1),
                    true, 0, inner, 1, false);
  drawLabel(screen, x, y, name, font, fontSize, fontColor, nAddx, nAddy);
}

}  // namespace convbutton
