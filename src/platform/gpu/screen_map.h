#pragma once
// The logical screen, 640 x 480, and its one mapping onto device pixels: placed uniformly scaled
// and letterboxed in the window's drawable. The window reports the drawable's size; the GPU layer
// draws through the map, and the input layer reads the pointer back through it.
namespace platform {

constexpr int kLogicalW = 640;
constexpr int kLogicalH = 480;

struct ScreenMap {
  int deviceW = kLogicalW, deviceH = kLogicalH;  // drawable size in device pixels
  double scale = 1;                               // device pixels per logical pixel
  double offX = 0, offY = 0;                      // device position of logical (0, 0)
  bool operator==(const ScreenMap&) const = default;
};

ScreenMap MapFor(int deviceW, int deviceH);
const ScreenMap& CurrentMap();
// The backend reports the drawable's size in device pixels; the map follows it.
void SetDrawableSize(int deviceW, int deviceH);
// Device pixel -> logical pixel; false when outside the picture.
bool DeviceToLogical(const ScreenMap& map, double dx, double dy, double* lx, double* ly);
void LogicalToDevice(const ScreenMap& map, double lx, double ly, double* dx, double* dy);

}  // namespace platform
