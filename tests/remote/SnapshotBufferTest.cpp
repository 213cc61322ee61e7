#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "client/game/remote/SnapshotBuffer.h"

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

// The sample as a walk from the oldest entry finds it: the first entry at or after the moment, with the one
// before it.
float WalkedX(const SnapshotBuffer& b, int64_t now) {
  const auto& e = b.entries();
  const int64_t t = now - 100 * kMs;
  if (t <= e.front().time) return e.front().state.position.x;
  for (size_t i = 1; i < e.size(); ++i) {
    if (e[i].time < t) continue;
    const float span = static_cast<float>(static_cast<double>(e[i].time - e[i - 1].time) / 1e9);
    const float x = span > 0 ? static_cast<float>(static_cast<double>(t - e[i - 1].time) / 1e9) / span : 1.0f;
    return LerpSnapshots(e[i - 1].state, e[i].state, x).position.x;
  }
  return e.back().state.position.x;
}

TEST(SnapshotBuffer, SampleFindsTheSameEntriesAsAWalkFromTheOldest) {
  const std::vector<std::vector<int64_t>> buffers = {
      {1000},
      {1000, 1000},
      {1000, 1000, 1100},              // equal times at the oldest end
      {1000, 1100, 1100},              // and at the newest
      {1000, 1100, 1100, 1100, 1200},  // a run of them inside
      {1000, 1000, 1000},
      {1000, 1050, 1101, 1149, 1200, 1262, 1300, 1349, 1400, 1453, 1500, 1547, 1600, 1650, 1700, 1758, 1800},
  };
  for (const auto& times : buffers) {
    SnapshotBuffer b;
    for (size_t i = 0; i < times.size(); ++i) b.Push(At(static_cast<float>(10 * i + 10)), times[i] * kMs);
    std::vector<int64_t> moments = {0, 5000 * kMs};  // long before the oldest, long after the newest
    for (int64_t time : times) {
      for (int64_t off : {-kMs / 2, int64_t{-1}, int64_t{0}, int64_t{1}, kMs / 2}) moments.push_back(time * kMs + off);
    }
    for (int64_t moment : moments) {
      const int64_t now = moment + 100 * kMs;
      ASSERT_TRUE(b.Sample(now).has_value());
      EXPECT_EQ(b.Sample(now)->position.x, WalkedX(b, now)) << times.size() << " entries, at " << moment << " ns";
    }
  }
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
