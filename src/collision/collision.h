#pragma once
// Point-in-band and point-in-box tests for the buttons' hit areas.
namespace collision {

// Whether (targX, targY) lies in the band around the line through (coreX, coreY) at angle `rad`:
// `rangeOn` towards larger y, `rangeUnd` towards smaller y, measured square to the line, borders
// included.
bool TubeCol(double targX, double targY, double rad, double coreX, double coreY, double rangeOn, double rangeUnd);

// Whether (targX, targY) lies in the wide x high box centred on (x, y) and turned by `rad`, edges
// included.
bool BoxCol(double targX, double targY, double x, double y, double wide, double high, double rad);

}  // namespace collision
