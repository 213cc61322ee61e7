#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "shared/Logo.h"
#include "shared/Triangulate.h"

namespace qor {
namespace {

class LogoTest : public testing::Test {
 protected:
  void SetUp() override {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(800, 600);
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    ImGui::NewFrame();
    list_ = ImGui::GetBackgroundDrawList();
    // Without the transparent anti-aliasing fringe every vertex carries its shape's colour.
    list_->Flags &= ~ImDrawListFlags_AntiAliasedFill;
  }
  void TearDown() override {
    ImGui::EndFrame();
    ImGui::DestroyContext();
  }
  ImDrawList* list_ = nullptr;
};

float PolygonArea(const std::vector<Point2>& p) {
  float area = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const Point2 &a = p[i], &b = p[(i + 1) % p.size()];
    area += a.x * b.y - b.x * a.y;
  }
  return std::fabs(area) / 2;
}

float TrianglesArea(const std::vector<Point2>& p, const std::vector<std::array<int, 3>>& tris) {
  float area = 0;
  for (const auto& t : tris) area += PolygonArea({p[size_t(t[0])], p[size_t(t[1])], p[size_t(t[2])]});
  return area;
}

TEST(Triangulate, ConcaveShapesAreCoveredExactlyInEitherWinding) {
  // The mark below the logo's hat: an M shape with two notches.
  std::vector<Point2> mark = {{16, 53}, {16, 32.5}, {24.5, 32.5}, {32, 42},   {39.5, 32.5}, {48, 32.5},
                              {48, 53}, {40.5, 53}, {40.5, 43},   {32, 52.5}, {23.5, 43},   {23.5, 53}};
  for (int pass = 0; pass < 2; ++pass) {
    const auto tris = TriangulatePolygon(mark);
    EXPECT_EQ(tris.size(), mark.size() - 2);
    EXPECT_NEAR(TrianglesArea(mark, tris), PolygonArea(mark), 1e-3);
    std::reverse(mark.begin(), mark.end());
  }
  EXPECT_TRUE(TriangulatePolygon({{0, 0}, {1, 1}}).empty());
}

TEST_F(LogoTest, SixtyFourPixelLogoLandsOnDesignCoordinates) {
  const ImVec2 origin(100, 200);
  DrawLogo(list_, origin, 64, 1.0f);
  ASSERT_GT(list_->VtxBuffer.Size, 0);
  std::set<std::pair<float, float>> lightPoints;
  for (const ImDrawVert& v : list_->VtxBuffer) {
    EXPECT_EQ(v.col >> IM_COL32_A_SHIFT, 255u);
    if (v.col == IM_COL32(242, 242, 242, 255)) lightPoints.insert({v.pos.x - origin.x, v.pos.y - origin.y});
  }
  const std::set<std::pair<float, float>> want = {{16, 53},     {16, 32.5}, {24.5, 32.5}, {32, 42},
                                                  {39.5, 32.5}, {48, 32.5}, {48, 53},     {40.5, 53},
                                                  {40.5, 43},   {32, 52.5}, {23.5, 43},   {23.5, 53}};
  EXPECT_EQ(lightPoints, want);
  // The background is the first shape: the whole 64 x 64 square.
  EXPECT_EQ(list_->VtxBuffer[0].pos.x, 100);
  EXPECT_EQ(list_->VtxBuffer[0].pos.y, 200);
  EXPECT_EQ(list_->VtxBuffer[2].pos.x, 164);
  EXPECT_EQ(list_->VtxBuffer[2].pos.y, 264);
}

TEST_F(LogoTest, AlphaZeroKeepsEveryShapeWithAlphaByteZero) {
  DrawLogo(list_, ImVec2(0, 0), 128, 0.0f);
  ASSERT_GT(list_->VtxBuffer.Size, 0);
  for (const ImDrawVert& v : list_->VtxBuffer) EXPECT_EQ(v.col >> IM_COL32_A_SHIFT, 0u);
}

TEST_F(LogoTest, CornerBracketsOverlapWithoutClipping) {
  const ImU32 colour = IM_COL32(1, 2, 3, 4);
  // Arms longer than half the rectangle still run their whole length.
  DrawCornerBrackets(list_, ImVec2(0, 0), ImVec2(100, 60), 10, 50, colour, 2);
  ASSERT_EQ(list_->VtxBuffer.Size, 8 * 4);
  float maxX = 0, minX = 1000;
  for (const ImDrawVert& v : list_->VtxBuffer) {
    EXPECT_EQ(v.col, colour);
    maxX = std::max(maxX, v.pos.x);
    minX = std::min(minX, v.pos.x);
  }
  EXPECT_EQ(minX, 10);
  EXPECT_EQ(maxX, 90);
  // Top-left horizontal arm: (10, 10) to (60, 12).
  EXPECT_EQ(list_->VtxBuffer[0].pos.x, 10);
  EXPECT_EQ(list_->VtxBuffer[2].pos.x, 60);
  EXPECT_EQ(list_->VtxBuffer[2].pos.y, 12);
}

}  // namespace
}  // namespace qor
