#pragma once
// A ray through the game's physics with the ray context that the game itself uses most.

#include "client/game/GameTypes.h"

namespace qor::client {

// False without a ray context, for a ray of 0.001 m or less, and when nothing is in the way.
bool CastPhysicsRay(const Vec3& from, const Vec3& to, Vec3& position, Vec3& normal, float& distance);

}  // namespace qor::client
