#pragma once
// What a physics ray hit, in the terms of the session: the remote player or server character standing there,
// else the synced car; and how one ray through the game is cast in short steps past what it starts inside.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client/game/GameTypes.h"

namespace qor::client {

struct RayCandidate {
  uint16_t id = 0;
  Vec3 position;  // the character's feet or the car's origin
};

struct RayAttribution {
  std::string kind;  // "player", "npc", "vehicle" or empty
  uint16_t id = 0;
};

// Candidates in id order. Characters within 1 m horizontally and from 0.2 m below to 2 m above their feet
// win; only without one, cars within 3 m horizontally and 2.5 m vertically. The nearest wins, the first on a tie.
RayAttribution AttributeRayHit(const Vec3& hit, const std::vector<RayCandidate>& characters,
                               const std::vector<RayCandidate>& cars);

struct PhysicsHit {
  Vec3 position;
  Vec3 normal;
  float distance = 0;  // from the ray's start
};

// One game ray from origin along the unit direction for at most length metres; its distance is from origin.
using GameRayCast = std::function<std::optional<PhysicsHit>(const Vec3& origin, const Vec3& direction, float length)>;

// The ray from `from` to `to`, started again 0.25 m further on (up to 2 m) while a hit is nearer than 0.01 m to
// where that ray started; nothing for a ray of 0.001 m or less or of no finite length.
std::optional<PhysicsHit> CastSteppedRay(const Vec3& from, const Vec3& to, const GameRayCast& cast);

}  // namespace qor::client
