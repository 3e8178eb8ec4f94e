#pragma once
// A 2D affine placement and a colour scale: the two small values every image and text draw takes.
#include <cmath>

namespace platform {

// x' = a*x + b*y + tx, y' = c*x + d*y + ty. Each builder applies its step after the steps before it.
struct Affine {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  Affine& Scale(double sx, double sy) {
    a *= sx; b *= sx; tx *= sx;
    c *= sy; d *= sy; ty *= sy;
    return *this;
  }
  Affine& Translate(double dx, double dy) {
    tx += dx; ty += dy;
    return *this;
  }
  // Positive angles turn clockwise on screen, since y grows downwards.
  Affine& Rotate(double rad) {
    double cs = std::cos(rad), sn = std::sin(rad);
    Affine r{cs * a - sn * c, cs * b - sn * d, sn * a + cs * c, sn * b + cs * d,
             cs * tx - sn * ty, sn * tx + cs * ty};
    return *this = r;
  }
  void Apply(double x, double y, double* ox, double* oy) const {
    *ox = a * x + b * y + tx;
    *oy = c * x + d * y + ty;
  }
};

// Multiplies the premultiplied colour of what is drawn.
struct ColorScale {
  float r = 1, g = 1, b = 1, a = 1;
};

}  // namespace platform
