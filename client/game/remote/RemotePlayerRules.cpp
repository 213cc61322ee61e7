#include "client/game/remote/RemotePlayerRules.h"

#include <algorithm>
#include <cmath>

#include "client/game/remote/CharacterModels.h"

namespace qor::client {
namespace {

constexpr float kPlaceDistance = 5.0f;
constexpr float kMoveHysteresisAfterMove = 0.15f;
constexpr float kMoveHysteresisAfterStand = 0.4f;
constexpr float kAimFacingDistance = 0.5f;
constexpr float kCreepDistance = 0.02f;
constexpr float kCreepShare = 0.02f;

}  // namespace

Vec3 HeadingToRotation(float heading) { return {-std::sin(heading), std::cos(heading), 0}; }

float MatrixHeading(const float matrix[12]) { return std::atan2(-matrix[1], matrix[5]); }

std::string WantedLook(const std::string& wantedModel, int64_t lentUntil, int64_t now) {
  if (!wantedModel.empty() && now >= lentUntil) return wantedModel;
  return kDefaultLook;
}

bool IsFallbackLook(const std::string& worn) { return worn == kFallbackDefault || worn == kFallbackOurs; }

int64_t NextCreateAttempt(int32_t refusals, int64_t now, int64_t first, int64_t most) {
  int64_t delay = first;
  for (int32_t i = 1; i < refusals && delay < most; ++i) delay *= 2;
  return now + std::min(delay, most);
}

LookStep ChooseLookStep(bool hasCharacter, const std::string& worn, const std::string& want, bool retryArmed,
                        int64_t retryAt, int64_t now) {
  if (!hasCharacter) return LookStep::Load;
  if (worn == want) return LookStep::Keep;
  if (IsFallbackLook(worn) && !retryArmed) return now < retryAt ? LookStep::Wait : LookStep::FreshLoad;
  return LookStep::Load;
}

MovementPlan PlanMovement(const MovementInput& in) {
  MovementPlan plan;
  const PlayerStateData& s = in.sample;
  plan.facing = HeadingToRotation(s.heading);
  if (in.aiming) {
    const float ax = in.aimPoint.x - s.position.x;
    const float ay = in.aimPoint.y - s.position.y;
    const float length = std::sqrt(ax * ax + ay * ay);
    if (length > kAimFacingDistance) plan.facing = {ax / length, ay / length, 0};
  }
  if (!in.haveCommands || !in.matrixRead) {
    plan.action = MovementAction::PlaceAndFace;
    return plan;
  }
  const Vec3& c = in.current;
  const float ex = s.position.x - c.x;
  const float ey = s.position.y - c.y;
  const float d = std::sqrt(ex * ex + ey * ey);
  if (d > kPlaceDistance || std::fabs(s.position.z - c.z) > kPlaceDistance) {
    plan.action = MovementAction::Place;
    return plan;
  }
  const bool moving = s.moveState <= 2;
  const float hysteresis = in.lastCommandWasMove ? kMoveHysteresisAfterMove : kMoveHysteresisAfterStand;
  if (!moving && d <= hysteresis) {
    plan.action = MovementAction::Stand;
    if (d > kCreepDistance) {
      plan.creep = true;
      plan.creepTo = {c.x + (s.position.x - c.x) * kCreepShare, c.y + (s.position.y - c.y) * kCreepShare,
                      c.z + (s.position.z - c.z) * kCreepShare};
    }
    return plan;
  }
  plan.action = MovementAction::Move;
  if (!moving) {
    // Standing but too far off: walk straight there.
    plan.speed = 0;
    plan.directionX = ex / d;
    plan.directionY = ey / d;
    return plan;
  }
  plan.speed = s.moveState;
  const float ahead = s.moveState == 0 ? 1.0f : s.moveState == 1 ? 1.5f : 2.0f;
  const float hx = -std::sin(s.heading);
  const float hy = std::cos(s.heading);
  const float tx = s.position.x + ahead * hx - c.x;
  const float ty = s.position.y + ahead * hy - c.y;
  const float toTarget = std::sqrt(tx * tx + ty * ty);
  if (toTarget > 0.01f) {
    plan.directionX = tx / toTarget;
    plan.directionY = ty / toTarget;
  } else {
    plan.directionX = plan.facing.x;
    plan.directionY = plan.facing.y;
  }
  // How far the sample is ahead of the character along its heading: catch up, or hold back.
  const float a = ex * hx + ey * hy;
  if (a > 2.0f && plan.speed < 2) {
    ++plan.speed;
  } else if (a < -1.0f && plan.speed > 0) {
    --plan.speed;
  }
  return plan;
}

bool MayKeepCommand(bool commandGiven, bool lastCommandWasMove, bool wantMove) {
  return commandGiven && lastCommandWasMove == wantMove;
}

}  // namespace qor::client
