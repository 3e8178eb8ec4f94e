#pragma once
// Vector paths and their tessellation into triangles for filling and stroking.
#include <cstdint>
#include <span>
#include <vector>

namespace platform {

struct PathPoint {
  float x, y;
};

struct Subpath {
  std::vector<PathPoint> points;
  bool closed = false;
};

// Shapes are rebuilt every frame, so a path takes its point storage from a pool of buffers
// that keep their capacity: building and dropping paths allocates nothing once warmed up.
class Path {
 public:
  Path();
  ~Path();
  Path(const Path& other);
  Path& operator=(const Path& other);
  Path(Path&& other) noexcept;
  Path& operator=(Path&& other) noexcept;

  void MoveTo(float x, float y);
  // A point closer than 0.01 to the previous one in both x and y is dropped; after a close it
  // starts a new subpath.
  void LineTo(float x, float y);
  // Clockwise on screen (angles grow clockwise because y points down). A current point is first
  // joined to the arc's start with a straight line. An end below the start is raised by whole
  // turns; a sweep of a full turn or more is exactly one turn.
  void Arc(float cx, float cy, float radius, float startAngle, float endAngle);
  // The arc of `radius` tangent to current->(x1,y1) and (x1,y1)->(x2,y2), after a straight line to the first tangent point.
  void ArcTo(float x1, float y1, float x2, float y2, float radius);
  void Close();

  std::span<const Subpath> Subpaths() const;

 private:
  Subpath& NewSubpath();
  Subpath& Last() { return (*store_)[used_ - 1]; }

  std::vector<Subpath>* store_;  // from the pool (null once moved from); the first used_ entries are this path's
  size_t used_ = 0;
};

struct Triangles {
  std::vector<PathPoint> points;
  std::vector<uint32_t> indices;  // 32-bit: one path may have more than 65,535 points
  // True when no two triangles overlap, so even-odd gives the same pixels as painting them all.
  bool overlapFree = true;
};

// A fan from each subpath's first point (subpaths of at least 3 points); closed implicitly.
void TessellateFill(const Path& path, Triangles* out);
// Width `width` (half each side), round joins, butt ends; closed subpaths join last to first.
// The joins are flattened for `deviceScale` device pixels per path unit.
void TessellateStroke(const Path& path, float width, double deviceScale, Triangles* out);

}  // namespace platform
