#include "shared/Logo.h"

#include <imgui_internal.h>

#include <vector>

#include "shared/Triangulate.h"

namespace qor {
namespace {

// This Dear ImGui has no concave fill: the shape is clipped into triangles and written as plain
// triangles, without anti-aliased edges, so that shared edges leave no seams.
void FillConcave(ImDrawList* list, const ImVec2* points, int count, ImU32 colour) {
  std::vector<Point2> polygon;
  polygon.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) polygon.push_back({points[i].x, points[i].y});
  const auto triangles = TriangulatePolygon(polygon);
  if (triangles.empty()) return;
  const ImVec2 uv = list->_Data->TexUvWhitePixel;
  list->PrimReserve(static_cast<int>(triangles.size()) * 3, count);
  const auto base = static_cast<ImDrawIdx>(list->_VtxCurrentIdx);
  for (int i = 0; i < count; ++i) list->PrimWriteVtx(points[i], uv, colour);
  for (const auto& t : triangles) {
    for (int index : t) list->PrimWriteIdx(static_cast<ImDrawIdx>(base + index));
  }
}

}  // namespace

void DrawLogo(ImDrawList* list, ImVec2 position, float size, float alpha) {
  const float k = size / 64.0f;
  auto at = [&](float x, float y) { return ImVec2(position.x + x * k, position.y + y * k); };
  const auto a = static_cast<int>(alpha * 255.0f);
  const ImU32 dark = IM_COL32(11, 11, 11, a);
  const ImU32 red = IM_COL32(220, 47, 44, a);
  const ImU32 light = IM_COL32(242, 242, 242, a);

  list->AddRectFilled(at(0, 0), at(64, 64), dark, 0.0f);

  list->PathClear();
  list->PathLineTo(at(18.5f, 24));
  list->PathLineTo(at(21, 13.6f));
  list->PathBezierQuadraticCurveTo(at(26.5f, 11), at(32, 14.2f));
  list->PathBezierQuadraticCurveTo(at(37.5f, 11), at(43, 13.6f));
  list->PathLineTo(at(45.5f, 24));
  const std::vector<ImVec2> crown(list->_Path.Data, list->_Path.Data + list->_Path.Size);
  list->PathClear();
  FillConcave(list, crown.data(), static_cast<int>(crown.size()), red);

  list->AddQuadFilled(at(19.3f, 20.4f), at(44.7f, 20.4f), at(45.4f, 23), at(18.6f, 23), dark);
  list->AddRectFilled(at(8, 23.5f), at(56, 28.5f), red, 2.5f * k);

  const ImVec2 mark[] = {at(16, 53), at(16, 32.5f), at(24.5f, 32.5f), at(32, 42),    at(39.5f, 32.5f), at(48, 32.5f),
                         at(48, 53), at(40.5f, 53), at(40.5f, 43),    at(32, 52.5f), at(23.5f, 43),    at(23.5f, 53)};
  FillConcave(list, mark, 12, light);
}

void DrawCornerBrackets(ImDrawList* list, ImVec2 minimum, ImVec2 maximum, float inset, float length, ImU32 colour,
                        float thickness) {
  const float l = minimum.x + inset, t = minimum.y + inset, r = maximum.x - inset, b = maximum.y - inset;
  const float th = thickness;
  auto rect = [&](float x0, float y0, float x1, float y1) {
    list->AddRectFilled(ImVec2(x0, y0), ImVec2(x1, y1), colour, 0.0f);
  };
  rect(l, t, l + length, t + th);
  rect(l, t, l + th, t + length);
  rect(r - length, t, r, t + th);
  rect(r - th, t, r, t + length);
  rect(l, b - th, l + length, b);
  rect(l, b - length, l + th, b);
  rect(r - length, b - th, r, b);
  rect(r - th, b - length, r, b);
}

}  // namespace qor
