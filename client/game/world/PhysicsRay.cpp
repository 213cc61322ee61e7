#include "client/game/world/PhysicsRay.h"

#include "client/game/engine/EngineAccess.h"
#include "client/game/engine/GameLayout.h"
#include "client/game/hooks/GameHooks.h"
#include "client/game/world/RayHitRules.h"

namespace qor::client {

bool CastPhysicsRay(const Vec3& from, const Vec3& to, Vec3& position, Vec3& normal, float& distance) {
  void* context = MostUsedRayContext();
  if (context == nullptr) return false;
  const std::optional<PhysicsHit> hit =
      CastSteppedRay(from, to, [context](const Vec3& origin, const Vec3& direction, float length) {
        layout::RayRecord ray{{origin.x, origin.y, origin.z, 0}, {direction.x, direction.y, direction.z, 0}};
        layout::RayHitRecord out{};
        if (CastGameRay(context, &ray, &out, length) == 0) return std::optional<PhysicsHit>{};
        return std::optional<PhysicsHit>{PhysicsHit{{out.position[0], out.position[1], out.position[2]},
                                                    {out.normal[0], out.normal[1], out.normal[2]},
                                                    out.distance}};
      });
  if (!hit) return false;
  position = hit->position;
  normal = hit->normal;
  distance = hit->distance;
  return true;
}

}  // namespace qor::client
