#pragma once
// A ray through the game's physics with the ray context that the game itself uses most.

#include "client/game/GameTypes.h"

namespace qor::client {

// The records the game's ray function reads and fills: the ray's origin and unit direction, and the hit's
// position, surface normal and distance along the ray.
struct GameRayRecord {
  float origin[4];
  float direction[4];
};
struct GameRayHitRecord {
  float position[4];
  float normal[4];
  float distance;
  float unused[3];
};

// False without a ray context, for a ray of 0.001 m or less, and when nothing is in the way.
bool CastPhysicsRay(const Vec3& from, const Vec3& to, Vec3& position, Vec3& normal, float& distance);

}  // namespace qor::client
