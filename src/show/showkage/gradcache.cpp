// The glow of Grad computed on the processor, for an image that glows the same way every frame.
//
// With a whole-number width W the shader samples whole texels at whole offsets from the texel
// under the pixel, so its output depends only on that texel:
// - rgb is the plain mean of the premultiplied rgb over the window (outside texels count as
//   black), which a summed-area table gives at once;
// - alpha is the centre's alpha plus every sample's alpha divided by its place k in the scan
//   order, clamped to 1. All terms are non-negative, so clamping once at the end is the same as
//   clamping after every addition. A run of equal alpha within a window row adds
//   a * (H(k_end) - H(k_start)) with H the harmonic numbers, so each window row costs one step
//   per run of equal alpha rather than one per texel.
#include <algorithm>
#include <cmath>

#include "show/showkage/showkage.h"

namespace showkage {

namespace {

struct Run {
  int start, end;  // [start, end) in the row
  double alpha;    // 0..1, never 0
};

// v is never negative.
uint8_t ToByte(double v) { return static_cast<uint8_t>(std::min(v + 0.5, 255.0)); }

}  // namespace

std::vector<uint8_t> GradPixels(std::span<const uint8_t> px, int w, int h, int width) {
  if (width <= 0 || w <= 0 || h <= 0) return std::vector<uint8_t>(px.begin(), px.end());

  // The shader's loops stop after 2001 offsets each, starting no lower than -1000.
  const int lo = std::max(-width, -1000);
  const int n = std::min(width - lo, 2001);
  const size_t samples = static_cast<size_t>(n) * n;

  // Summed-area table of the premultiplied rgba (the alpha's tells windows with nothing in them).
  const size_t stride = static_cast<size_t>(w) + 1;
  std::vector<int64_t> sat(stride * (h + 1) * 4, 0);
  for (int y = 0; y < h; ++y) {
    int64_t row[4] = {0, 0, 0, 0};
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
      for (int ch = 0; ch < 4; ++ch) {
        row[ch] += p[ch];
        sat[((y + 1) * stride + x + 1) * 4 + ch] = sat[(y * stride + x + 1) * 4 + ch] + row[ch];
      }
    }
  }
  auto boxSum = [&](int xs, int ys, int xe, int ye, int ch) {
    return sat[(ye * stride + xe) * 4 + ch] - sat[(ys * stride + xe) * 4 + ch] - sat[(ye * stride + xs) * 4 + ch] +
           sat[(ys * stride + xs) * 4 + ch];
  };

  // Runs of equal, non-zero alpha per row, and for every x the first run ending after x.
  std::vector<Run> runs;
  std::vector<size_t> rowFirst(h + 1, 0);
  std::vector<size_t> runAt(stride * h, 0);
  for (int y = 0; y < h; ++y) {
    rowFirst[y] = runs.size();
    int x = 0;
    while (x < w) {
      uint8_t a = px[(static_cast<size_t>(y) * w + x) * 4 + 3];
      int e = x + 1;
      while (e < w && px[(static_cast<size_t>(y) * w + e) * 4 + 3] == a) ++e;
      if (a != 0) runs.push_back({x, e, a / 255.0});
      x = e;
    }
    size_t r = rowFirst[y];
    for (int xx = 0; xx <= w; ++xx) {
      while (r < runs.size() && runs[r].end <= xx) ++r;
      runAt[y * stride + xx] = r;
    }
  }
  rowFirst[h] = runs.size();

  // harmonic[k] = 1 + 1/2 + ... + 1/k
  std::vector<double> harmonic(samples + 1, 0.0);
  for (size_t k = 1; k <= samples; ++k) harmonic[k] = harmonic[k - 1] + 1.0 / static_cast<double>(k);

  std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    const int y0 = y + lo;
    const int ys = std::max(y0, 0), ye = std::min(y0 + n, h);
    for (int x = 0; x < w; ++x) {
      const int x0 = x + lo;
      const int xs = std::max(x0, 0), xe = std::min(x0 + n, w);
      const size_t at = static_cast<size_t>(y) * w + x;

      uint8_t* o = &out[at * 4];
      const bool inside = xs < xe && ys < ye;
      for (int ch = 0; ch < 3; ++ch) {
        o[ch] = inside ? ToByte(static_cast<double>(boxSum(xs, ys, xe, ye, ch)) / static_cast<double>(samples)) : 0;
      }

      const double centre = px[at * 4 + 3] / 255.0;
      const double need = 1.0 - centre;
      double sum = 0.0;
      const bool empty = !inside || boxSum(xs, ys, xe, ye, 3) == 0;
      for (int yy = ys; yy < ye && sum < need && !empty; ++yy) {
        const size_t base = static_cast<size_t>(yy - y0) * n;
        for (size_t r = runAt[yy * stride + xs]; r < rowFirst[yy + 1] && runs[r].start < xe; ++r) {
          const int s = std::max(runs[r].start, xs) - x0;
          const int e = std::min(runs[r].end, xe) - x0;
          sum += runs[r].alpha * (harmonic[base + e] - harmonic[base + s]);
        }
      }
      o[3] = ToByte(std::min(1.0, centre + sum) * 255.0);
    }
  }
  return out;
}

Image* GradImage(Image* source, int width) {
  const int w = platform::ImageWidth(source), h = platform::ImageHeight(source);
  std::vector<uint8_t> pixels = GradPixels(platform::ReadPixels(source, 0, 0, w, h), w, h, width);
  Image* glow = platform::NewImage(w, h);
  platform::WriteImageRegion(glow, 0, 0, w, h, pixels.data());
  return glow;
}

}  // namespace showkage
