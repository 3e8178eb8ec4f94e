#include "collision/collision.h"

#include <cmath>
#include <numbers>

namespace collision {

bool TubeCol(double targX, double targY, double rad, double coreX, double coreY, double rangeOn, double rangeUnd) {
  constexpr double pi = std::numbers::pi;
  while (rad > pi / 2) rad -= pi;
  while (rad < -pi / 2) rad += pi;
  const double f = std::tan(rad) * (targX - coreX) + coreY;
  const double c = std::cos(rad);
  return f - rangeUnd / c <= targY && targY <= f + rangeOn / c;
}

bool BoxCol(double targX, double targY, double x, double y, double wide, double high, double rad) {
  const double dx = targX - x;
  const double dy = targY - y;
  if (rad == 0) {
    // The second band would stand at a right angle, where the tangent form breaks down.
    return std::fabs(dx) <= wide / 2 && std::fabs(dy) <= high / 2;
  }
  // Turned box: the point in the box's own axes.
  const double c = std::cos(rad), s = std::sin(rad);
  const double along = dx * c + dy * s;
  const double across = -dx * s + dy * c;
  return std::fabs(along) <= wide / 2 && std::fabs(across) <= high / 2;
}

}  // namespace collision
