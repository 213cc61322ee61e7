// The world as the program's renderer draws it: the camera from the same memory the client reads, and every
// active character, car and prop where its frame puts it.

#include "standin/game/image/StandinWorldView.h"

#include <cstring>
#include <mutex>

#include "standin/game/image/StandinGame.h"
#include "standin/game/image/StandinOffsets.h"

namespace qor::standin {
namespace {

// The main camera's layout (StandinCamera.cpp): a 3 x 4 matrix with columns right, forward, up and position.

void Columns(const float m[12], float right[3], float forward[3], float up[3], float position[3]) {
  for (int r = 0; r < 3; ++r) {
    right[r] = m[r * 4 + 0];
    forward[r] = m[r * 4 + 1];
    up[r] = m[r * 4 + 2];
    position[r] = m[r * 4 + 3];
  }
}

}  // namespace

bool StandinGame::ViewWorld(StandinWorldScene& scene) {
  scene.count = 0;
  if (camera == nullptr) return false;
  float m[12];
  std::memcpy(m, camera + camera::kMatrix, sizeof m);
  StandinWorldCamera& view = scene.camera;
  Columns(m, view.right, view.forward, view.up, view.position);
  view.fieldOfView = At<float>(camera, camera::kFieldOfView);
  view.aspect = At<float>(camera, camera::kAspect);
  scene.ground = groundHeight;

  std::lock_guard lock(worldLock);
  for (const auto& [entity, parts] : entities) {
    if (scene.count >= scene.capacity) break;
    if (!IsActive(entity)) continue;
    StandinWorldKind kind;
    if (parts.type == entityType::kHuman || parts.type == entityType::kPlayer) {
      // Whoever sits in a car is hidden in it.
      if (At<uint8_t*>(entity, character::kCar) != nullptr) continue;
      kind = STANDIN_WORLD_CHARACTER;
    } else if (parts.type == entityType::kCar) {
      kind = STANDIN_WORLD_CAR;
    } else if (parts.type == entityType::kProp) {
      kind = STANDIN_WORLD_PROP;
    } else {
      continue;
    }
    StandinWorldShape& shape = scene.shapes[scene.count++];
    shape.kind = kind;
    std::memcpy(m, At<uint8_t*>(entity, entity::kFrame) + frame::kMatrix, sizeof m);
    Columns(m, shape.right, shape.forward, shape.up, shape.position);
  }
  return true;
}

}  // namespace qor::standin
