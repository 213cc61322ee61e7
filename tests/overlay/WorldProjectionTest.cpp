#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "client/runtime/overlay/WorldProjection.h"

namespace qor::client {
namespace {

// Standing at the origin, looking along +y with z up; 90 degrees across, square.
CameraData Camera() {
  CameraData c;
  c.right = {1, 0, 0};
  c.forward = {0, 1, 0};
  c.up = {0, 0, 1};
  c.tanHalfFov = 1;
  c.tanHalfFovOverAspect = 1;
  return c;
}

TEST(ProjectPoint, MapsTheViewOntoDisplayFractions) {
  struct Case {
    Vec3 point;
    bool visible;
    float x, y, distance;
  };
  const std::vector<Case> table = {
      {{0, 10, 0}, true, 0.5f, 0.5f, 10},                                        // straight ahead: the centre
      {{10, 10, 0}, true, 1.0f, 0.5f, 14.1421f},                                 // at the right edge of the view
      {{0, 10, 5}, true, 0.5f, 0.25f, 11.1803f},                                 // up is towards the top
      {{0, 0.1f, 0}, true, 0.5f, 0.5f, 0.1f},                                    // the nearest depth drawn
      {{0, 0.09f, 0}, false, 0, 0, 0},           {{0, -10, 0}, false, 0, 0, 0},  // behind
  };
  for (const Case& c : table) {
    ScreenPoint p;
    ASSERT_EQ(ProjectPoint(Camera(), c.point, p), c.visible) << c.point.x << "," << c.point.y << "," << c.point.z;
    if (!c.visible) continue;
    EXPECT_NEAR(p.x, c.x, 1e-4f);
    EXPECT_NEAR(p.y, c.y, 1e-4f);
    EXPECT_NEAR(p.distance, c.distance, 1e-3f);
  }
}

TEST(WithinMargin, PointsSlightlyOffScreenStillCount) {
  const std::vector<std::pair<ScreenPoint, bool>> table = {{{0.5f, 0.5f, 1}, true},   {{1.1f, 0.5f, 1}, true},
                                                           {{-0.19f, 0.5f, 1}, true}, {{1.2f, 0.5f, 1}, false},
                                                           {{0.5f, -0.2f, 1}, false}, {{0.5f, 1.3f, 1}, false}};
  for (const auto& [point, inside] : table) EXPECT_EQ(WithinMargin(point), inside) << point.x << "," << point.y;
}

TEST(NameplateAlpha, FullUpTo45MetresThenFadesOutTo60) {
  const std::vector<std::pair<float, std::optional<float>>> table = {
      {5, 1.0f}, {45, 1.0f}, {50, 2.0f / 3.0f}, {57.5f, 1.0f / 6.0f}, {60, std::nullopt}, {61, std::nullopt}};
  for (const auto& [distance, alpha] : table) {
    const std::optional<float> got = NameplateAlpha(distance, 0);
    ASSERT_EQ(got.has_value(), alpha.has_value()) << distance;
    if (alpha) {
      EXPECT_NEAR(*got, *alpha, 1e-5f) << distance;
    }
  }
  EXPECT_NEAR(*NameplateAlpha(50, 0.25f), 0.5f, 1e-5f) << "the status banner fades it";
  EXPECT_FALSE(NameplateAlpha(10, 1.0f)) << "nothing under a full banner";
}

TEST(LabelAlpha, FadesOverTheLastFiveMetresOfItsDrawDistance) {
  const std::vector<std::pair<float, std::optional<float>>> table = {
      {10, 1.0f}, {25, 1.0f}, {27.5f, 0.5f}, {30, std::nullopt}, {30.5f, std::nullopt}};
  for (const auto& [distance, alpha] : table) {
    const std::optional<float> got = LabelAlpha(distance, 30, 0);
    ASSERT_EQ(got.has_value(), alpha.has_value()) << distance;
    if (alpha) {
      EXPECT_NEAR(*got, *alpha, 1e-5f) << distance;
    }
  }
  EXPECT_NEAR(*LabelAlpha(1, 2, 0), 0.2f, 1e-5f) << "a short draw distance fades all the way";
}

TEST(LabelPoint, StandsAtItsPositionOrFollowsItsPlayer) {
  const auto local = [] { return Vec3{100, 200, 10}; };
  const auto remote = [](uint16_t id) -> std::optional<Vec3> {
    if (id == 7) return Vec3{-5, 5, 0};
    return std::nullopt;
  };
  LabelData fixed;
  fixed.position = {1, 2, 3};
  const std::optional<Vec3> a = LabelPoint(fixed, 3, local, remote);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->z, 3);

  LabelData onOwn = fixed;
  onOwn.attached = 3;
  const std::optional<Vec3> b = LabelPoint(onOwn, 3, local, remote);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->x, 101);
  EXPECT_EQ(b->y, 202);
  EXPECT_EQ(b->z, 13);

  LabelData onOther = fixed;
  onOther.attached = 7;
  const std::optional<Vec3> c = LabelPoint(onOther, 3, local, remote);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->x, -4);

  LabelData onAbsent = fixed;
  onAbsent.attached = 8;
  EXPECT_FALSE(LabelPoint(onAbsent, 3, local, remote)) << "not streamed in: not drawn";
  EXPECT_FALSE(LabelPoint(onOwn, std::nullopt, local, remote)) << "no own id yet: id 3 is just another player";
}

TEST(HealthBarColour, BrighterAtThirtyPercentAndBelow) {
  EXPECT_EQ(HealthBarColour(30), 0xFF5A3Cu);
  EXPECT_EQ(HealthBarColour(0), 0xFF5A3Cu);
  EXPECT_EQ(HealthBarColour(30.01f), 0xC82828u);
  EXPECT_EQ(HealthBarColour(250), 0xC82828u);
}

}  // namespace
}  // namespace qor::client
