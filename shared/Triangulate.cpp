#include "shared/Triangulate.h"

#include <cmath>

namespace qor {
namespace {

float Cross(const Point2& a, const Point2& b, const Point2& c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

bool InsideTriangle(const Point2& p, const Point2& a, const Point2& b, const Point2& c) {
  const float d1 = Cross(a, b, p), d2 = Cross(b, c, p), d3 = Cross(c, a, p);
  const bool negative = d1 < 0 || d2 < 0 || d3 < 0;
  const bool positive = d1 > 0 || d2 > 0 || d3 > 0;
  return !(negative && positive);
}

}  // namespace

std::vector<std::array<int, 3>> TriangulatePolygon(const std::vector<Point2>& polygon) {
  std::vector<std::array<int, 3>> triangles;
  const int n = static_cast<int>(polygon.size());
  if (n < 3) return triangles;
  float area = 0;
  for (int i = 0; i < n; ++i) {
    const Point2& a = polygon[static_cast<size_t>(i)];
    const Point2& b = polygon[static_cast<size_t>((i + 1) % n)];
    area += a.x * b.y - b.x * a.y;
  }
  const float winding = area >= 0 ? 1.0f : -1.0f;

  std::vector<int> left(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) left[static_cast<size_t>(i)] = i;
  // Each pass clips one ear; a polygon with no ear left (degenerate input) is finished as a fan.
  while (left.size() > 3) {
    const size_t m = left.size();
    bool clipped = false;
    for (size_t i = 0; i < m && !clipped; ++i) {
      const int ia = left[(i + m - 1) % m], ib = left[i], ic = left[(i + 1) % m];
      const Point2 &a = polygon[static_cast<size_t>(ia)], &b = polygon[static_cast<size_t>(ib)],
                   &c = polygon[static_cast<size_t>(ic)];
      if (Cross(a, b, c) * winding <= 0) continue;  // reflex or flat corner
      bool blocked = false;
      for (size_t j = 0; j < m && !blocked; ++j) {
        const int ip = left[j];
        if (ip == ia || ip == ib || ip == ic) continue;
        blocked = InsideTriangle(polygon[static_cast<size_t>(ip)], a, b, c);
      }
      if (blocked) continue;
      triangles.push_back({ia, ib, ic});
      left.erase(left.begin() + static_cast<std::ptrdiff_t>(i));
      clipped = true;
    }
    if (!clipped) {
      for (size_t i = 1; i + 1 < left.size(); ++i) triangles.push_back({left[0], left[i], left[i + 1]});
      return triangles;
    }
  }
  triangles.push_back({left[0], left[1], left[2]});
  return triangles;
}

}  // namespace qor
