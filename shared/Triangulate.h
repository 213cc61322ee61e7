#pragma once
// Ear-clipping triangulation of a simple polygon (either winding), for filling concave shapes.

#include <array>
#include <vector>

namespace qor {

struct Point2 {
  float x = 0, y = 0;
};

// Index triples into `polygon`; fewer than three points give none.
std::vector<std::array<int, 3>> TriangulatePolygon(const std::vector<Point2>& polygon);

}  // namespace qor
