#include "client/game/world/RayHitRules.h"

#include <cmath>

namespace qor::client {
namespace {

constexpr float kCharacterReach = 1.0f;
constexpr float kCharacterBelow = -0.2f;
constexpr float kCharacterAbove = 2.0f;
constexpr float kCarReach = 3.0f;
constexpr float kCarHeight = 2.5f;

constexpr float kShortestRay = 0.001f;
constexpr float kRestartStep = 0.25f;
constexpr float kRestartsUpTo = 2.0f;
constexpr float kNearestHit = 0.01f;

float Horizontal(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

RayAttribution AttributeRayHit(const Vec3& hit, const std::vector<RayCandidate>& characters,
                               const std::vector<RayCandidate>& cars) {
  RayAttribution found;
  float best = kCharacterReach;
  for (const RayCandidate& c : characters) {
    const float distance = Horizontal(hit, c.position);
    const float dz = hit.z - c.position.z;
    if (distance < best && dz > kCharacterBelow && dz < kCharacterAbove) {
      best = distance;
      found.id = c.id;
      found.kind = c.id >= 0xE000 && c.id <= 0xFFFE ? "npc" : "player";
    }
  }
  if (!found.kind.empty()) return found;
  best = kCarReach;
  for (const RayCandidate& c : cars) {
    const float distance = Horizontal(hit, c.position);
    if (distance < best && std::fabs(hit.z - c.position.z) < kCarHeight) {
      best = distance;
      found.id = c.id;
      found.kind = "vehicle";
    }
  }
  return found;
}

std::optional<PhysicsHit> CastSteppedRay(const Vec3& from, const Vec3& to, const GameRayCast& cast) {
  const Vec3 way{to.x - from.x, to.y - from.y, to.z - from.z};
  // hypot: the squares of long rays' components would overflow. A ray without a finite length has no direction.
  const float length = std::hypot(way.x, way.y, way.z);
  if (!(length > kShortestRay) || !std::isfinite(length)) return std::nullopt;
  const Vec3 direction{way.x / length, way.y / length, way.z / length};
  for (float start = 0; start < kRestartsUpTo && start < length; start += kRestartStep) {
    const Vec3 origin{from.x + direction.x * start, from.y + direction.y * start, from.z + direction.z * start};
    std::optional<PhysicsHit> hit = cast(origin, direction, length - start);
    if (!hit) return std::nullopt;
    // A hit this near is what the ray starts inside (the player's own body): try again a little further on.
    if (hit->distance < kNearestHit) continue;
    hit->distance += start;
    return hit;
  }
  return std::nullopt;
}

}  // namespace qor::client
