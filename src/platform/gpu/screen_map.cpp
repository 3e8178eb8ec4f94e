// The one mapping between logical pixels and device pixels, for the window and for the screen
// layers that mirror it; images are drawn in their own pixels.
#include "platform/gpu/screen_map.h"

#include <algorithm>
#include <cmath>

#include "platform/gpu/gpu.h"
#include "platform/gpu/images.h"

namespace platform {

namespace {
ScreenMap currentMap;

// The map a target is drawn through, or null for an image drawn in its own pixels.
const ScreenMap* MapOf(const Image* target) {
  if (target->screenLike) return &target->layerMap;
  return target->texture == draw::kWindow ? &currentMap : nullptr;
}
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

double TargetScale(const Image* target) {
  const ScreenMap* m = MapOf(target);
  return m ? m->scale : 1.0;
}

void TargetToDevice(const Image* target, double x, double y, double* dx, double* dy) {
  if (const ScreenMap* m = MapOf(target)) {
    LogicalToDevice(*m, x, y, dx, dy);
  } else {
    *dx = x;
    *dy = y;
  }
}

void DeviceToTarget(const Image* target, double dx, double dy, double* x, double* y) {
  if (const ScreenMap* m = MapOf(target)) {
    DeviceToLogical(*m, dx, dy, x, y);
  } else {
    *x = dx;
    *y = dy;
  }
}

}  // namespace platform
