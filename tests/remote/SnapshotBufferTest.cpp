#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "client/game/SnapshotBuffer.h"

namespace qor::client {
namespace {

constexpr int64_t kMs = 1'000'000;

PlayerStateData At(float x, float heading = 0, uint16_t vehicle = 0xFFFF) {
  PlayerStateData s;
  s.position = {x, 2 * x, 0};
  s.heading = heading;
  s.vehicle = vehicle;
  return s;
}

TEST(SnapshotBuffer, SampleTable) {
  SnapshotBuffer one;
  one.Push(At(5), 1000 * kMs);
  for (int64_t now : {int64_t{0}, 1000 * kMs, 5000 * kMs}) EXPECT_EQ(one.Sample(now)->position.x, 5);
  EXPECT_FALSE(SnapshotBuffer().Sample(0).has_value());

  SnapshotBuffer b;
  b.Push(At(0), 1000 * kMs);
  b.Push(At(10), 1100 * kMs);
  b.Push(At(20), 1200 * kMs);
  const struct {
    int64_t now;
    float x;
  } cases[] = {
      {1050 * kMs, 0},   // before the oldest
      {1100 * kMs, 0},   // exactly the oldest
      {1150 * kMs, 5},   // between
      {1250 * kMs, 15},  // between the newer two
      {1300 * kMs, 20},  // exactly the newest
      {2000 * kMs, 20},  // after the newest: no extrapolation
  };
  for (const auto& c : cases) {
    const auto s = b.Sample(c.now);
    ASSERT_TRUE(s.has_value());
    EXPECT_FLOAT_EQ(s->position.x, c.x) << c.now / kMs;
    EXPECT_FLOAT_EQ(s->position.y, 2 * c.x);
  }

  // Two states received at the same moment: the blend runs towards the first of them.
  SnapshotBuffer same;
  same.Push(At(0), 1000 * kMs);
  same.Push(At(10), 1100 * kMs);
  same.Push(At(30), 1100 * kMs);
  same.Push(At(40), 1200 * kMs);
  EXPECT_FLOAT_EQ(same.Sample(1150 * kMs)->position.x, 5);
  EXPECT_FLOAT_EQ(same.Sample(1200 * kMs)->position.x, 10);
  EXPECT_FLOAT_EQ(same.Sample(1250 * kMs)->position.x, 35);
}

TEST(SnapshotBuffer, HistoryKeepsASecondAndAlwaysTheTwoNewest) {
  SnapshotBuffer b;
  for (int i = 0; i < 40; ++i) b.Push(At(static_cast<float>(i)), i * 50 * kMs);
  EXPECT_EQ(b.entries().front().time, 19 * 50 * kMs);  // 1 s before the newest at most
  SnapshotBuffer sparse;
  sparse.Push(At(0), 0);
  sparse.Push(At(10), 5000 * kMs);
  sparse.Push(At(20), 10000 * kMs);
  EXPECT_EQ(sparse.entries().size(), 2u);
  EXPECT_FLOAT_EQ(sparse.Sample(7600 * kMs)->position.x, 15);  // the gap is interpolated whole
}

TEST(SnapshotBuffer, HeadingsTurnTheShortWayAndDiscreteFieldsSwitchAtTheMidpoint) {
  const auto mid = LerpSnapshots(At(0, 3.1f), At(0, -3.1f), 0.5f);
  EXPECT_NEAR(mid.heading, std::numbers::pi_v<float>, 0.01);  // through pi, not through 0
  EXPECT_NEAR(LerpSnapshots(At(0, -3.1f), At(0, 3.1f), 0.5f).heading, -std::numbers::pi_v<float>, 0.01);
  EXPECT_NEAR(LerpSnapshots(At(0, 0.5f), At(0, 1.5f), 0.25f).heading, 0.75f, 1e-6);

  PlayerStateData a = At(0), b = At(1, 0, 7);
  a.aiming = true;
  a.aimPoint = {0, 0, 0};
  b.aimPoint = {4, 0, 0};
  b.seat = 1;
  EXPECT_EQ(LerpSnapshots(a, b, 0.49f).vehicle, 0xFFFF);
  EXPECT_EQ(LerpSnapshots(a, b, 0.5f).vehicle, 7);
  EXPECT_EQ(LerpSnapshots(a, b, 0.5f).seat, 1);
  EXPECT_FALSE(LerpSnapshots(a, b, 0.1f).aiming);  // the flag is b's
  EXPECT_FLOAT_EQ(LerpSnapshots(a, b, 0.25f).aimPoint.x, 1);
  a.aiming = false;
  EXPECT_FLOAT_EQ(LerpSnapshots(a, b, 0.25f).aimPoint.x, 4);  // a does not aim: b's point
}

}  // namespace
}  // namespace qor::client
