#include "platform/files/path.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace platform {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Segments for an arc of `deviceRadius` device pixels: the chord stays within a quarter of a
// device pixel of the true arc.
int SegmentsFor(double deviceRadius, double sweep) {
  double r = std::max(std::fabs(deviceRadius), 0.25);
  double step = 2.0 * std::acos(std::max(-1.0, 1.0 - 0.25 / r));
  step = std::clamp(step, 0.02, 1.6);
  return std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / step)));
}

// Paths are flattened when they are built, before the target is known: assume a projector-sized
// window of up to three device pixels per logical pixel.
int ArcSegments(double radius, double sweep) { return SegmentsFor(std::fabs(radius) * 3.0, sweep); }

bool Near(PathPoint a, float x, float y) { return std::fabs(a.x - x) < 0.01f && std::fabs(a.y - y) < 0.01f; }

}  // namespace

namespace {
// The pool owns the storage no path is using. Every path asks for it in its constructor, so the
// pool is made before any path and released after the last one, at exit.
std::vector<std::unique_ptr<std::vector<Subpath>>>& Pool() {
  static std::vector<std::unique_ptr<std::vector<Subpath>>> pool;
  return pool;
}

std::vector<Subpath>* TakeStore() {
  auto& pool = Pool();
  if (pool.empty()) return new std::vector<Subpath>;
  std::vector<Subpath>* store = pool.back().release();
  pool.pop_back();
  return store;
}

void GiveBack(std::vector<Subpath>* store, size_t used) {
  if (!store) return;
  for (size_t i = 0; i < used; ++i) {
    (*store)[i].points.clear();
    (*store)[i].closed = false;
  }
  Pool().emplace_back(store);
}
}  // namespace

Path::Path() : store_(TakeStore()) {}

Path::~Path() { GiveBack(store_, used_); }

Path::Path(const Path& other) : Path() { *this = other; }

Path& Path::operator=(const Path& other) {
  if (this == &other) return *this;
  used_ = 0;
  for (const Subpath& sp : other.Subpaths()) {
    Subpath& mine = NewSubpath();
    mine.points.assign(sp.points.begin(), sp.points.end());
    mine.closed = sp.closed;
  }
  return *this;
}

// A moved-from path is empty and usable: it takes storage from the pool when it next grows.
Path::Path(Path&& other) noexcept : store_(other.store_), used_(other.used_) {
  other.store_ = nullptr;
  other.used_ = 0;
}

Path& Path::operator=(Path&& other) noexcept {
  if (this == &other) return *this;
  GiveBack(store_, used_);
  store_ = other.store_;
  used_ = other.used_;
  other.store_ = nullptr;
  other.used_ = 0;
  return *this;
}

std::span<const Subpath> Path::Subpaths() const {
  if (!store_) return {};
  return {store_->data(), used_};
}

Subpath& Path::NewSubpath() {
  if (!store_) store_ = TakeStore();
  if (used_ == store_->size()) store_->emplace_back();
  Subpath& sp = (*store_)[used_++];
  sp.points.clear();
  sp.closed = false;
  return sp;
}

void Path::MoveTo(float x, float y) { NewSubpath().points.push_back({x, y}); }

void Path::LineTo(float x, float y) {
  if (used_ == 0 || Last().closed) {
    NewSubpath().points.push_back({x, y});
    return;
  }
  auto& pts = Last().points;
  if (!pts.empty() && Near(pts.back(), x, y)) return;
  pts.push_back({x, y});
}

static void AppendArc(Path* path, double cx, double cy, double r, double a0, double sweep) {
  int n = ArcSegments(r, sweep);
  for (int i = 0; i <= n; ++i) {
    double a = a0 + sweep * i / n;
    path->LineTo(static_cast<float>(cx + r * std::cos(a)), static_cast<float>(cy + r * std::sin(a)));
  }
}

void Path::Arc(float cx, float cy, float radius, float startAngle, float endAngle) {
  double a0 = startAngle, a1 = endAngle;
  while (a1 < a0) a1 += kTwoPi;
  if (a1 - a0 >= kTwoPi) a1 = a0 + kTwoPi;
  AppendArc(this, cx, cy, radius, a0, a1 - a0);
}

void Path::ArcTo(float x1, float y1, float x2, float y2, float radius) {
  if (used_ == 0 || Last().points.empty()) {
    MoveTo(x1, y1);
    return;
  }
  PathPoint p0 = Last().points.back();
  double ax = p0.x - x1, ay = p0.y - y1;  // corner -> current point
  double bx = x2 - x1, by = y2 - y1;      // corner -> second point
  double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
  if (la < 1e-6 || lb < 1e-6 || radius <= 0) {
    LineTo(x1, y1);
    return;
  }
  ax /= la; ay /= la; bx /= lb; by /= lb;
  double cosTheta = std::clamp(ax * bx + ay * by, -1.0, 1.0);
  double theta = std::acos(cosTheta);  // angle at the corner
  if (theta < 1e-6 || std::fabs(theta - 3.141592653589793) < 1e-6) {
    LineTo(x1, y1);
    return;
  }
  double dist = radius / std::tan(theta / 2);
  double t1x = x1 + ax * dist, t1y = y1 + ay * dist;
  double t2x = x1 + bx * dist, t2y = y1 + by * dist;
  double mx = ax + bx, my = ay + by, lm = std::hypot(mx, my);
  double cd = radius / std::sin(theta / 2);
  double cx = x1 + mx / lm * cd, cy = y1 + my / lm * cd;
  double a0 = std::atan2(t1y - cy, t1x - cx), a1 = std::atan2(t2y - cy, t2x - cx);
  double sweep = a1 - a0;
  while (sweep > 3.141592653589793) sweep -= kTwoPi;
  while (sweep < -3.141592653589793) sweep += kTwoPi;
  LineTo(static_cast<float>(t1x), static_cast<float>(t1y));
  AppendArc(this, cx, cy, radius, a0, sweep);
}

void Path::Close() {
  if (used_ == 0) return;
  Subpath& sp = Last();
  if (sp.points.empty() || sp.closed) return;
  PathPoint first = sp.points.front();
  if (!Near(sp.points.back(), first.x, first.y)) sp.points.push_back(first);
  sp.closed = true;
}

namespace {

// True when the fan from pts[0] sweeps monotonically around it by at most one turn: then its
// triangles tile without overlap (boxes, discs, triangles, capsules).
bool FanIsOverlapFree(const std::vector<PathPoint>& pts) {
  double sign = 0, total = 0;
  double ox = pts[0].x, oy = pts[0].y;
  for (size_t i = 2; i < pts.size(); ++i) {
    double ux = pts[i - 1].x - ox, uy = pts[i - 1].y - oy;
    double vx = pts[i].x - ox, vy = pts[i].y - oy;
    double c = ux * vy - uy * vx, d = ux * vx + uy * vy;
    if (std::fabs(c) < 1e-9) {
      if (d < 0) return false;  // folds back through the origin
      continue;
    }
    double s = c > 0 ? 1 : -1;
    if (sign == 0) sign = s;
    if (s != sign) return false;
    total += std::atan2(std::fabs(c), d);
  }
  return total <= kTwoPi + 1e-3;
}

}  // namespace

void TessellateFill(const Path& path, Triangles* out) {
  out->points.clear();
  out->indices.clear();
  out->overlapFree = true;
  int filled = 0;
  for (const Subpath& sp : path.Subpaths()) {
    if (sp.points.size() < 3) continue;
    ++filled;
    if (filled > 1 || !FanIsOverlapFree(sp.points)) out->overlapFree = false;
    // A closing point that repeats the first adds only an empty triangle to the fan.
    size_t count = sp.points.size();
    if (count > 3 && sp.points.back().x == sp.points.front().x && sp.points.back().y == sp.points.front().y) --count;
    auto base = static_cast<uint32_t>(out->points.size());
    out->points.insert(out->points.end(), sp.points.begin(), sp.points.begin() + static_cast<long>(count));
    for (size_t i = 2; i < count; ++i) {
      out->indices.push_back(base);
      out->indices.push_back(static_cast<uint32_t>(base + i - 1));
      out->indices.push_back(static_cast<uint32_t>(base + i));
    }
  }
}

namespace {

// One segment as a quad: a+n, b+n, b-n, a-n with n the normal (-dy, dx) scaled to half the width.
// Returns the index of its first vertex, or -1 for a segment of no length.
int AddQuad(Triangles* out, PathPoint a, PathPoint b, double hw) {
  double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
  if (len < 1e-9) return -1;
  double nx = -dy / len * hw, ny = dx / len * hw;
  int base = static_cast<int>(out->points.size());
  out->points.push_back({static_cast<float>(a.x + nx), static_cast<float>(a.y + ny)});
  out->points.push_back({static_cast<float>(b.x + nx), static_cast<float>(b.y + ny)});
  out->points.push_back({static_cast<float>(b.x - nx), static_cast<float>(b.y - ny)});
  out->points.push_back({static_cast<float>(a.x - nx), static_cast<float>(a.y - ny)});
  const uint32_t q[6] = {0, 1, 2, 0, 2, 3};
  for (uint32_t i : q) out->indices.push_back(static_cast<uint32_t>(base + i));
  return base;
}

// The round wedge on the outer side of the turn at `p` from direction d1 to d2: a fan from p
// whose first and last rim points are the corners of the two quads (prevQuad ends at p,
// nextQuad starts there), so the wedge adds only its centre and the points between.
void AddJoin(Triangles* out, PathPoint p, double d1x, double d1y, double d2x, double d2y, double hw,
             double deviceScale, int prevQuad, int nextQuad) {
  double turn = d1x * d2y - d1y * d2x;
  double dot = d1x * d2x + d1y * d2y;
  if (std::fabs(turn) < 1e-9 && dot > 0) return;  // straight on: nothing to fill
  double side = turn >= 0 ? 1 : -1;  // the outer side is -side times the quads' normal
  double n1x = d1y * side, n1y = -d1x * side;
  double n2x = d2y * side, n2y = -d2x * side;
  double a0 = std::atan2(n1y, n1x), a1 = std::atan2(n2y, n2x);
  double mid = std::atan2(d1y - d2y, d1x - d2x);
  double sweep = a1 - a0;
  while (sweep <= -3.141592653589793) sweep += kTwoPi;
  while (sweep > 3.141592653589793) sweep -= kTwoPi;
  // Take the way round that passes the outward direction.
  auto norm = [](double a) {
    a = std::fmod(a, kTwoPi);
    return a < 0 ? a + kTwoPi : a;
  };
  bool contains = sweep >= 0 ? norm(mid - a0) <= sweep + 1e-9 : norm(a0 - mid) <= -sweep + 1e-9;
  if (!contains) sweep = sweep >= 0 ? sweep - kTwoPi : sweep + kTwoPi;
  int n = SegmentsFor(hw * deviceScale, sweep);
  auto vertex = [&](double a) {
    out->points.push_back(
        {static_cast<float>(p.x + hw * std::cos(a)), static_cast<float>(p.y + hw * std::sin(a))});
    return static_cast<int>(out->points.size()) - 1;
  };
  int centre = static_cast<int>(out->points.size());
  out->points.push_back(p);
  // Quad corners on the outer side: +n is vertices 1 (end) and 0 (start), -n is 2 and 3.
  int first = prevQuad < 0 ? vertex(a0) : prevQuad + (side > 0 ? 2 : 1);
  int last = nextQuad < 0 ? -1 : nextQuad + (side > 0 ? 3 : 0);
  int prev = first;
  for (int i = 1; i <= n; ++i) {
    int cur = (i == n && last >= 0) ? last : vertex(a0 + sweep * i / n);
    out->indices.push_back(static_cast<uint32_t>(centre));
    out->indices.push_back(static_cast<uint32_t>(prev));
    out->indices.push_back(static_cast<uint32_t>(cur));
    prev = cur;
  }
}

}  // namespace

void TessellateStroke(const Path& path, float width, double deviceScale, Triangles* out) {
  out->points.clear();
  out->indices.clear();
  out->overlapFree = false;
  double hw = width / 2.0;
  static std::vector<PathPoint> pts;
  static std::vector<int> quads;
  for (const Subpath& sp : path.Subpaths()) {
    pts.assign(sp.points.begin(), sp.points.end());
    if (sp.closed && pts.size() > 1 && Near(pts.back(), pts.front().x, pts.front().y)) pts.pop_back();
    if (pts.size() < 2) continue;
    size_t n = pts.size();
    size_t segments = sp.closed ? n : n - 1;
    quads.clear();
    for (size_t i = 0; i < segments; ++i) quads.push_back(AddQuad(out, pts[i], pts[(i + 1) % n], hw));
    auto dir = [&](size_t i, double* x, double* y) {
      PathPoint a = pts[i % n], b = pts[(i + 1) % n];
      double len = std::hypot(b.x - a.x, b.y - a.y);
      *x = len > 0 ? (b.x - a.x) / len : 0;
      *y = len > 0 ? (b.y - a.y) / len : 0;
    };
    size_t firstJoin = sp.closed ? 0 : 1;
    size_t lastJoin = sp.closed ? n : n - 1;
    for (size_t j = firstJoin; j < lastJoin; ++j) {
      size_t before = (j + n - 1) % n;  // the segment ending at point j
      double d1x, d1y, d2x, d2y;
      dir(before, &d1x, &d1y);
      dir(j, &d2x, &d2y);
      AddJoin(out, pts[j], d1x, d1y, d2x, d2y, hw, deviceScale, quads[before], quads[j % segments]);
    }
  }
}

}  // namespace platform
