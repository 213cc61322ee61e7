// GameDE's read of the game's main camera, for projecting world points onto the screen.

#include <cmath>

#include "client/game/EngineAccess.h"
#include "client/game/GameBase.h"
#include "client/game/GameDE.h"
#include "client/game/GameOffsets.h"

namespace qor::client {

bool GameDE::GetCamera(CameraData& out) {
  const uintptr_t manager = ReadPtrOrNull(GameBase() + offsets::kMainCameraHolder);
  const uintptr_t camera = manager != 0 ? ReadPtrOrNull(manager + 0x120) : 0;
  float m[12];
  float fieldOfView = 0;
  float aspect = 0;
  if (camera == 0 || !SafeRead48(camera + 0x70, m) || !SafeRead32(camera + 0x174, &fieldOfView) ||
      !SafeRead32(camera + 0x178, &aspect)) {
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

}  // namespace qor::client
