// Makes the desktop icon in the sizes desktops look for, from the one drawn icon: each output
// pixel is the area-weighted mean of the source pixels it covers, taken with premultiplied alpha
// so the transparent edge does not darken the picture.
//
//   iconsizes <icon.png> <out folder> <size>...   writes <out folder>/<size>x<size>/apps/corvale.png
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/files/png.h"

namespace {

platform::Pixels Shrink(const platform::Pixels& src, int size) {
  platform::Pixels out;
  out.width = out.height = size;
  out.rgba.resize(static_cast<size_t>(size) * size * 4);
  const double sx = static_cast<double>(src.width) / size, sy = static_cast<double>(src.height) / size;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      double acc[4] = {0, 0, 0, 0};
      double area = 0;
      const double x0 = x * sx, x1 = (x + 1) * sx, y0 = y * sy, y1 = (y + 1) * sy;
      for (int v = static_cast<int>(y0); v < y1 && v < src.height; ++v) {
        const double wy = std::min<double>(v + 1, y1) - std::max<double>(v, y0);
        for (int u = static_cast<int>(x0); u < x1 && u < src.width; ++u) {
          const double w = wy * (std::min<double>(u + 1, x1) - std::max<double>(u, x0));
          const uint8_t* p = &src.rgba[(static_cast<size_t>(v) * src.width + u) * 4];
          const double a = p[3] / 255.0;
          for (int c = 0; c < 3; ++c) acc[c] += w * p[c] * a;
          acc[3] += w * a;
          area += w;
        }
      }
      uint8_t* q = &out.rgba[(static_cast<size_t>(y) * size + x) * 4];
      const double alpha = area > 0 ? acc[3] / area : 0;
      for (int c = 0; c < 3; ++c) q[c] = static_cast<uint8_t>(acc[3] > 0 ? acc[c] / acc[3] + 0.5 : 0);
      q[3] = static_cast<uint8_t>(alpha * 255 + 0.5);
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: iconsizes <icon.png> <out folder> <size>...\n");
    return 2;
  }
  platform::Pixels icon;
  std::string error;
  if (!platform::DecodePngFile(argv[1], &icon, &error)) {
    std::fprintf(stderr, "iconsizes: %s\n", error.c_str());
    return 1;
  }
  for (int i = 3; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size <= 0 || size > icon.width || size > icon.height) {
      std::fprintf(stderr, "iconsizes: bad size %s\n", argv[i]);
      return 2;
    }
    const std::string dir = std::string(argv[2]) + "/" + argv[i] + "x" + argv[i] + "/apps";
    std::filesystem::create_directories(dir);
    if (!platform::EncodePngFile(dir + "/corvale.png", Shrink(icon, size), &error)) {
      std::fprintf(stderr, "iconsizes: %s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}
