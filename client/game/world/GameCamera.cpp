// GameDE and what the player sees: the game's main camera (read for projecting world points onto the screen,
// locked on the local player and let go again) and rays through the game's physics.

#include <cmath>

#include "client/game/GameDE.h"
#include "client/game/engine/EngineAccess.h"
#include "client/game/engine/GameBase.h"
#include "client/game/engine/GameLayout.h"
#include "client/game/engine/GameLua.h"
#include "client/game/engine/GameOffsets.h"
#include "client/game/natives/NativeCallText.h"
#include "client/game/remote/RemotePlayers.h"
#include "client/game/world/PhysicsRay.h"
#include "client/game/world/RayHitRules.h"
#include "shared/Log.h"

namespace qor::client {

bool GameDE::GetCamera(CameraData& out) {
  const uintptr_t manager = ReadPtrOrNull(GameBase() + offsets::kMainCameraHolder);
  const uintptr_t camera = manager != 0 ? ReadPtrOrNull(manager + layout::cameraManager::kCamera) : 0;
  float m[12];
  float fieldOfView = 0;
  float aspect = 0;
  if (camera == 0 || !SafeRead48(camera + layout::camera::kMatrix, m) ||
      !SafeRead32(camera + layout::camera::kFieldOfView, &fieldOfView) ||
      !SafeRead32(camera + layout::camera::kAspect, &aspect)) {
    return false;
  }
  if (!(fieldOfView > 0.1f && fieldOfView < 3.0f && aspect > 0.1f)) return false;
  // Row r of the 3 x 4 matrix is m[4r .. 4r+3]: the columns are right, forward, up and the position.
  out.position = Vec3{m[3], m[7], m[11]};
  out.right = Vec3{m[0], m[4], m[8]};
  out.forward = Vec3{m[1], m[5], m[9]};
  out.up = Vec3{m[2], m[6], m[10]};
  out.tanHalfFov = std::tan(fieldOfView * 0.5f);
  out.tanHalfFovOverAspect = out.tanHalfFov / aspect;
  return true;
}

void GameDE::SetCameraOnPlayer(const Vec3& position, const Vec3& target, float time) {
  Post([position, target, time] {
    std::string chunk, error;
    if (!CameraOnPlayerChunk(position, target, time, chunk)) {
      Log("[client] camera: not a finite number");
    } else if (!RunGameLua(chunk, error)) {
      LogFormat("[client] camera: {}", error);
    }
  });
}

void GameDE::ResetCamera() {
  Post([] {
    std::string error;
    if (!RunGameLua(kCameraResetChunk, error)) LogFormat("[client] camera reset: {}", error);
  });
}

void GameDE::Raycast(const Vec3& from, const Vec3& to, std::function<void(std::optional<RayHit>)> done) {
  Post([this, from, to, done = std::move(done)] {
    RayHit hit;
    if (!CastPhysicsRay(from, to, hit.position, hit.normal, hit.distance)) {
      done(std::nullopt);
      return;
    }
    float m[12];
    std::vector<RayCandidate> characters, cars;
    for (const auto& [id, record] : remote->records()) {
      if (record.character != nullptr && ReadEntityMatrix(record.character, m)) {
        characters.push_back({id, {m[3], m[7], m[11]}});
      }
    }
    for (const auto& [id, car] : vehicles->Cars()) {
      if (car != nullptr && ReadEntityMatrix(car, m)) cars.push_back({id, {m[3], m[7], m[11]}});
    }
    RayAttribution by = AttributeRayHit(hit.position, characters, cars);
    hit.kind = std::move(by.kind);
    hit.id = by.id;
    done(std::move(hit));
  });
}

}  // namespace qor::client
