// The pure rules of synced vehicles: steering towards a received state, the rotation blend, the running
// correction, the seat the game's Lua reports and the server's model names.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "client/game/engine/ModelNameRule.h"
#include "client/game/vehicles/SyncedVehicleRules.h"

namespace qor::client {
namespace {

constexpr int64_t kMs = 1'000'000;

VehicleStateData StateAt(float x, float y, float vx = 0, float vy = 0) {
  VehicleStateData s;
  s.position = {x, y, 0};
  s.velocity = {vx, vy, 0.5f};
  return s;
}

TEST(VehicleRules, SteeringPlanAroundItsBoundaries) {
  const struct {
    const char* what;
    VehicleStateData state;
    bool parked;
    bool place, setVelocity, parkedAfter, correction;
  } cases[] = {
      {"15 m off is still steered", StateAt(15, 0), false, false, true, false, true},
      {"just beyond 15 m is placed", StateAt(15.01f, 0), false, true, false, false, false},
      {"moving near its state", StateAt(0.1f, 0, 0.3f, 0), true, false, true, false, false},
      {"standing but 0.6 m off", StateAt(0.6f, 0), true, false, true, false, false},
      {"a standstill is set once", StateAt(0.5f, 0, 0.2f, 0), false, false, true, true, false},
      {"and then left alone", StateAt(0.5f, 0, 0.2f, 0), true, false, false, true, false},
      {"exactly 3 m: no correction", StateAt(3, 0, 5, 0), false, false, true, false, false},
  };
  for (const auto& c : cases) {
    const VehicleStep step = PlanVehicleStep(c.state, Vec3{}, c.parked);
    EXPECT_EQ(step.place, c.place) << c.what;
    EXPECT_EQ(step.stopCorrection, c.place) << c.what;
    EXPECT_EQ(step.setVelocity, c.setVelocity) << c.what;
    EXPECT_EQ(step.parked, c.parkedAfter) << c.what;
    EXPECT_EQ(step.startCorrection, c.correction) << c.what;
  }

  // The received velocity plus 1.5 times the horizontal error; the vertical velocity stays as received.
  VehicleStateData s = StateAt(4, -2, 10, 1);
  s.position.z = 7;
  const VehicleStep step = PlanVehicleStep(s, Vec3{0, 0, 0}, false);
  EXPECT_FLOAT_EQ(step.velocity.x, 10 + 1.5f * 4);
  EXPECT_FLOAT_EQ(step.velocity.y, 1 + 1.5f * -2);
  EXPECT_FLOAT_EQ(step.velocity.z, 0.5f);
  ASSERT_TRUE(step.startCorrection);
  EXPECT_FLOAT_EQ(step.correctionStep.x, 1);
  EXPECT_FLOAT_EQ(step.correctionStep.y, -0.5f);
  EXPECT_FLOAT_EQ(step.correctionStep.z, 1.75f);
  const VehicleStep stopped = PlanVehicleStep(StateAt(0, 0), Vec3{0.1f, 0, 0}, false);
  EXPECT_FLOAT_EQ(stopped.velocity.x, 0);
  EXPECT_FLOAT_EQ(stopped.velocity.z, 0) << "a standstill is all zero";

  // A state that is not a place at all puts the car on it rather than steering by NaN.
  EXPECT_TRUE(PlanVehicleStep(StateAt(std::numeric_limits<float>::quiet_NaN(), 0), Vec3{}, false).place);
}

TEST(VehicleRules, OnlyStatesOfNumbersAreUsed) {
  EXPECT_TRUE(IsFiniteVehicleState(VehicleStateData{}));
  EXPECT_TRUE(IsFiniteVehicleState(StateAt(-1e6f, 3e5f, -80, 80)));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (int field = 0; field < 14; ++field) {
    for (float bad : {nan, inf, -inf}) {
      VehicleStateData s;
      float* values[14] = {&s.position.x, &s.position.y, &s.position.z, &s.rotation.x, &s.rotation.y,
                           &s.rotation.z, &s.rotation.w, &s.velocity.x, &s.velocity.y, &s.velocity.z,
                           &s.engine[0],  &s.engine[1],  &s.engine[2],  &s.engine[3]};
      *values[field] = bad;
      EXPECT_FALSE(IsFiniteVehicleState(s)) << "field " << field << " = " << bad;
    }
  }
}

TEST(VehicleRules, TheCorrectionTotalsOneWholeStepIn50Ms) {
  // Uneven ticks: the shares add up to exactly the whole correction step, and it ends at 50 ms.
  const int64_t start = 1000 * kMs;
  const int64_t end = start + 50 * kMs;
  float progress = 0, total = 0;
  bool done = false;
  for (int64_t at : {start + 7 * kMs, start + 20 * kMs, start + 20 * kMs, start + 49 * kMs, start + 61 * kMs}) {
    ASSERT_FALSE(done);
    const CorrectionTick tick = AdvanceCorrection(at, start, end, progress);
    EXPECT_GE(tick.step, 0);
    total += tick.step;
    progress = tick.progress;
    done = tick.done;
  }
  EXPECT_TRUE(done);
  EXPECT_FLOAT_EQ(total, 1.0f);
  EXPECT_FLOAT_EQ(AdvanceCorrection(start + 25 * kMs, start, end, 0).step, 0.5f);
  EXPECT_FALSE(AdvanceCorrection(start + 25 * kMs, start, end, 0).done);
}

TEST(VehicleRules, RotationBlend) {
  const Quat q{0.1f, 0.2f, 0.3f, std::sqrt(1 - 0.14f)};
  // The same turn, written either way, is left alone.
  EXPECT_FALSE(BlendRotation(q, q).has_value());
  EXPECT_FALSE(BlendRotation(q, Quat{-q.x, -q.y, -q.z, -q.w}).has_value());

  // A fifth of the way to the target, normalised, and on the near side of the sign.
  const Quat target{0, 0, std::sin(0.5f), std::cos(0.5f)};
  const Quat identity;
  for (const Quat& from : {identity, Quat{0, 0, 0, -1}}) {
    const std::optional<Quat> r = BlendRotation(from, target);
    ASSERT_TRUE(r.has_value());
    EXPECT_NEAR(r->x * r->x + r->y * r->y + r->z * r->z + r->w * r->w, 1, 1e-5);
    EXPECT_GT(r->w, 0.99f) << "a small turn, not a spin round";
    EXPECT_GT(r->z, 0.09f);
    EXPECT_LT(r->z, 0.11f);
  }
}

TEST(VehicleRules, HeadingOfARotationAndTheCarModelPath) {
  for (float h : {0.0f, 1.0f, -2.0f, 3.0f}) {
    const Quat q{0, 0, std::sin(h / 2), std::cos(h / 2)};
    EXPECT_NEAR(HeadingOfRotation(q), h, 1e-5) << h;
  }
  EXPECT_EQ(CarModelPath("Shubert_E_Six"), "/sds/Cars/shubert_e_six.sds");
}

TEST(VehicleRules, SeatFromTheGame) {
  const struct {
    const char* text;
    bool parses;
    uint8_t seat;
  } cases[] = {
      {"1", true, 0},
      {"2", true, 1},
      {"2.0", true, 1},
      {"0", true, 0},
      {"-3", true, 0},
      {"99", true, 15},
      {"", false, 0},
      {"nil", false, 0},
      {"2.5", false, 0},
      {"2x", false, 0},
      {"2.", false, 0},
      {" 2", false, 0},
      {"99999999999999999999", false, 0},
  };
  for (const auto& c : cases) {
    const std::optional<GameSeat> seat = ParseGameSeat(c.text);
    ASSERT_EQ(seat.has_value(), c.parses) << "'" << c.text << "'";
    if (seat) {
      EXPECT_EQ(seat->seat, c.seat) << c.text;
    }
  }
  EXPECT_EQ(ParseGameSeat("99")->gameNumber, 99);
}

TEST(VehicleRules, ModelNamesFromTheServer) {
  for (const char* good : {"shubert_e_six", "Cars2/Smith_V8", "a", "A_1/b_2/c_3"}) EXPECT_TRUE(IsModelName(good));
  for (const char* bad : {"", "../../Windows/evil", "a.b", "/abs", "end/", "a//b", "sp ace", "a\\b", "a-b"})
    EXPECT_FALSE(IsModelName(bad)) << bad;
  EXPECT_TRUE(IsModelName(std::string(64, 'x')));
  EXPECT_FALSE(IsModelName(std::string(65, 'x')));
  EXPECT_FALSE(IsModelName(std::string_view("ab\0c", 4)));
}

}  // namespace
}  // namespace qor::client
