#include <algorithm>
#include <cmath>

#include "platform/window/app.h"

// What every edition shares of the window: the one mapping between the logical screen and the
// drawable's device pixels.
namespace platform {

namespace {
ScreenMap currentMap;
}  // namespace

ScreenMap MapFor(int deviceW, int deviceH) {
  ScreenMap m;
  m.deviceW = deviceW;
  m.deviceH = deviceH;
  m.scale = std::min(static_cast<double>(deviceW) / kLogicalW, static_cast<double>(deviceH) / kLogicalH);
  // Whole-pixel offsets keep the picture's pixel grid aligned with the device's.
  m.offX = std::floor((deviceW - kLogicalW * m.scale) / 2);
  m.offY = std::floor((deviceH - kLogicalH * m.scale) / 2);
  return m;
}

const ScreenMap& CurrentMap() { return currentMap; }

void SetDrawableSize(int deviceW, int deviceH) {
  if (deviceW > 0 && deviceH > 0) currentMap = MapFor(deviceW, deviceH);
}

bool DeviceToLogical(const ScreenMap& map, double dx, double dy, double* lx, double* ly) {
  *lx = (dx - map.offX) / map.scale;
  *ly = (dy - map.offY) / map.scale;
  return *lx >= 0 && *ly >= 0 && *lx < kLogicalW && *ly < kLogicalH;
}

void LogicalToDevice(const ScreenMap& map, double lx, double ly, double* dx, double* dy) {
  *dx = map.offX + lx * map.scale;
  *dy = map.offY + ly * map.scale;
}

}  // namespace platform
