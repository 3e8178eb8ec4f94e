#pragma once
// The two ready-made button styles with a text label: the plain box and the flame-edged one.
#include <cstdint>
#include <string_view>
#include <utility>

#include "show/show.h"
#include "visualio/button/button.h"

namespace convbutton {

// Draws `b` at (x, y) in its current colours with the label roughly centred (every character is
// taken as `fontSize` wide; nAddx/nAddy correct that). Hovering switches the button's colour to
// `afterColor` (else `beforColor`), which shows from the next frame.
void StandardButton(button::Button& b, show::Image* screen, float x, float y, std::string_view name,
                    show::Face* font, double fontSize, int64_t afterColor, int64_t beforColor, int64_t fontColor,
                    double nAddx, double nAddy);

// The flame-edged button: three filled flame outlines over an invisible base button that keeps
// the hit area. afterColor and beforColor are not used.
void CoolButton2(button::Button& b, show::Image* screen, float x, float y, std::string_view name, show::Face* font,
                 double fontSize, int64_t afterColor, int64_t beforColor, int64_t fontColor, double nAddx,
                 double nAddy, float wavewidth, float shift);

// The closed flame outline of half width w and height h centred on (x, y), as a curve for
// FunctionPath sampled at t = 0, 1, ... 2h + 3.
// The flame outline as a curve t -> (x, y) for FunctionPath.
struct FireCurve {
  float x, w, h, shif, wavewidth, A, k, top, base;
  std::pair<float, float> operator()(float t) const;
};
FireCurve fireBox(float x, float y, float w, float h, float shif, float wavewidth);
float fireWave(float u);
// A triangle wave of period 2 pi between -pi/2 and pi/2.
float triwave(float v);

// Number of characters (code points) of UTF-8 text.
int CharCount(std::string_view text);

}  // namespace convbutton
