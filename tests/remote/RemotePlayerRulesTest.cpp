// The look a remote record wants and the steering plan of a remote character.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "client/game/remote/RemotePlayerRules.h"

namespace qor::client {
namespace {

constexpr int64_t kS = 1'000'000'000;
constexpr float kPi = std::numbers::pi_v<float>;

TEST(RemotePlayerRules, HeadingsAndMatrices) {
  const Vec3 north = HeadingToRotation(0);
  EXPECT_FLOAT_EQ(north.x, 0);
  EXPECT_FLOAT_EQ(north.y, 1);
  const Vec3 west = HeadingToRotation(kPi / 2);
  EXPECT_FLOAT_EQ(west.x, -1);
  EXPECT_NEAR(west.y, 0, 1e-6);
  // A matrix whose forward row is the facing direction gives the heading back.
  for (float h : {0.0f, 1.0f, -2.5f, 3.0f}) {
    const Vec3 f = HeadingToRotation(h);
    const float m[12] = {f.y, f.x, 0, 0, -f.x, f.y, 0, 0, 0, 0, 1, 0};
    EXPECT_NEAR(MatrixHeading(m), h, 1e-5) << h;
  }
}

TEST(RemotePlayerRules, LookChoice) {
  EXPECT_EQ(WantedLook("", 0, 5 * kS), "VITPRA");
  EXPECT_EQ(WantedLook("TOMMY", 0, 5 * kS), "TOMMY");
  EXPECT_EQ(WantedLook("TOMMY", 6 * kS, 5 * kS), "VITPRA");  // lending its slot
  EXPECT_EQ(WantedLook("TOMMY", 5 * kS, 5 * kS), "TOMMY");

  const struct {
    bool hasCharacter;
    const char* worn;
    const char* want;
    bool retryArmed;
    int64_t retryAt;
    LookStep step;
  } cases[] = {
      {false, "", "TOMMY", false, 0, LookStep::Load},
      {true, "TOMMY", "TOMMY", false, 0, LookStep::Keep},
      {true, "VITPRA", "TOMMY", false, 0, LookStep::Load},           // a skin change
      {true, "", "TOMMY", false, 0, LookStep::Load},                 // the look must be made again
      {true, "#default", "TOMMY", false, 6 * kS, LookStep::Wait},    // before its retry time
      {true, "#ours", "TOMMY", false, 5 * kS, LookStep::FreshLoad},  // at its retry time
      {true, "#default", "TOMMY", true, 9 * kS, LookStep::Load},     // its fresh load is under way
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ChooseLookStep(c.hasCharacter, c.worn, c.want, c.retryArmed, c.retryAt, 5 * kS), c.step)
        << c.worn << " " << c.want;
  }
}

PlayerStateData Sample(float x, float y, uint8_t moveState, float heading = 0, float z = 0) {
  PlayerStateData s;
  s.position = {x, y, z};
  s.moveState = moveState;
  s.heading = heading;
  return s;
}

TEST(RemotePlayerRules, MovementTable) {
  const struct {
    const char* what;
    PlayerStateData sample;
    Vec3 current;
    bool lastWasMove;
    MovementAction action;
    uint8_t speed;
    float dx, dy;
  } cases[] = {
      {"more than 5 m away is placed", Sample(5.1f, 0, 0), {}, false, MovementAction::Place, 0, 0, 0},
      {"more than 5 m above is placed", Sample(0, 0, 3, 0, 5.5f), {}, false, MovementAction::Place, 0, 0, 0},
      {"exactly 5 m is steered", Sample(0, 5, 0), {}, false, MovementAction::Move, 1, 0, 1},
      {"standing within 0.4 m after a stand stands", Sample(0.39f, 0, 3), {}, false, MovementAction::Stand, 0, 0, 0},
      {"standing beyond 0.4 m walks there", Sample(0.41f, 0, 3), {}, false, MovementAction::Move, 0, 1, 0},
      {"standing beyond 0.15 m after a move walks on", Sample(0.2f, 0, 3), {}, true, MovementAction::Move, 0, 1, 0},
      {"standing within 0.15 m after a move stands", Sample(0.1f, 0, 3), {}, true, MovementAction::Stand, 0, 0, 0},
      {"walking on the spot heads 1 m ahead", Sample(0, 0, 0), {}, false, MovementAction::Move, 0, 0, 1},
      {"running heads for the target", Sample(0, 0, 1), {-1.5f, -0.5f, 0}, false, MovementAction::Move, 1, 0.6f, 0.8f},
      {"walking more than 2 m behind the sample runs", Sample(0, 2.5f, 0), {}, false, MovementAction::Move, 1, 0, 1},
      {"sprinting ahead stays a sprint", Sample(0, 4, 2), {}, false, MovementAction::Move, 2, 0, 1},
      {"running more than 1 m ahead of the sample walks",
       Sample(0, -1.2f, 1),
       {},
       false,
       MovementAction::Move,
       0,
       0,
       1},
      {"walking ahead cannot go slower", Sample(0, -1.2f, 0), {}, false, MovementAction::Move, 0, 0, -1},
  };
  for (const auto& c : cases) {
    MovementInput in;
    in.sample = c.sample;
    in.current = c.current;
    in.lastCommandWasMove = c.lastWasMove;
    const MovementPlan plan = PlanMovement(in);
    EXPECT_EQ(plan.action, c.action) << c.what;
    if (plan.action != MovementAction::Move) continue;
    EXPECT_EQ(plan.speed, c.speed) << c.what;
    EXPECT_NEAR(plan.directionX, c.dx, 1e-5) << c.what;
    EXPECT_NEAR(plan.directionY, c.dy, 1e-5) << c.what;
  }
}

TEST(RemotePlayerRules, StandingTurnsAndCreepsAndAimTurnsTheFacing) {
  MovementInput in;
  in.sample = Sample(0.3f, 0, 3, kPi / 2);
  in.current = {0.1f, 0, 1};
  const MovementPlan plan = PlanMovement(in);
  EXPECT_EQ(plan.action, MovementAction::Stand);
  EXPECT_NEAR(plan.facing.x, -1, 1e-6);
  ASSERT_TRUE(plan.creep);
  EXPECT_NEAR(plan.creepTo.x, 0.104f, 1e-6);  // 2 % of the remaining distance, on every axis
  EXPECT_NEAR(plan.creepTo.z, 0.98f, 1e-6);

  in.current = {0.29f, 0, 0};  // within 0.02 m: no creeping
  EXPECT_FALSE(PlanMovement(in).creep);

  // Aiming at a point more than 0.5 m away faces it, whatever the heading.
  in.aiming = true;
  in.aimPoint = {0.3f, 3, 0};
  EXPECT_NEAR(PlanMovement(in).facing.y, 1, 1e-6);
  in.aimPoint = {0.3f, 0.4f, 0};
  EXPECT_NEAR(PlanMovement(in).facing.x, -1, 1e-6);

  // Without commands, or without the character's matrix, the character is placed and turned.
  in.haveCommands = false;
  EXPECT_EQ(PlanMovement(in).action, MovementAction::PlaceAndFace);
  in.haveCommands = true;
  in.matrixRead = false;
  EXPECT_EQ(PlanMovement(in).action, MovementAction::PlaceAndFace);

  EXPECT_TRUE(MayKeepCommand(true, true, true));
  EXPECT_FALSE(MayKeepCommand(true, false, true));
  EXPECT_FALSE(MayKeepCommand(false, true, true));
}

}  // namespace
}  // namespace qor::client
