// The stand-in's camera manager: a pointer at the game's offset to a manager whose main camera holds a 3 x 4
// matrix (columns right, forward, up, position), a field of view and an aspect value; game scripts lock it on
// the player and let it go again.

#include <cmath>
#include <cstring>
#include <string>

#include "standin/game/image/StandinGame.h"
#include "standin/game/image/StandinOffsets.h"

namespace qor::standin {
void StandinGame::BuildCamera() {
  uint8_t* manager = Allocate(0x140);
  camera = Allocate(0x180);
  if (manager == nullptr || camera == nullptr) return;
  At<uint8_t*>(manager, camera::kOfManager) = camera;
  At<uint8_t*>(image, kCameraManager) = manager;
  SetCamera(StandinCameraView{});
}

void StandinGame::SetCamera(const StandinCameraView& view) {
  if (camera == nullptr) return;
  float m[12];
  for (int r = 0; r < 3; ++r) {
    m[r * 4 + 0] = view.right[r];
    m[r * 4 + 1] = view.forward[r];
    m[r * 4 + 2] = view.up[r];
    m[r * 4 + 3] = view.position[r];
  }
  std::memcpy(camera + camera::kMatrix, m, sizeof m);
  At<float>(camera, camera::kFieldOfView) = view.fieldOfView;
  At<float>(camera, camera::kAspect) = view.aspect;
}

namespace {

void Normalise(float v[3]) {
  const float n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  for (int i = 0; i < 3; ++i) v[i] /= n;
}

void Cross(const float a[3], const float b[3], float out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

}  // namespace

// The camera at an offset in the player's frame (right, forward, up), looking at a target point in that frame.
bool StandinGame::ViewFromPlayer(const float offset[3], const float target[3], StandinCameraView& view) {
  if (player == nullptr) return false;
  const float* m = MatrixOf(player);
  float look[3];
  for (int r = 0; r < 3; ++r) {
    const float* row = m + r * 4;
    view.position[r] = row[3] + row[0] * offset[0] + row[1] * offset[1] + row[2] * offset[2];
    look[r] = row[3] + row[0] * target[0] + row[1] * target[1] + row[2] * target[2];
    view.forward[r] = look[r] - view.position[r];
  }
  const float worldUp[3] = {0, 0, 1};
  Cross(view.forward, worldUp, view.right);
  if (std::hypot(view.right[0], view.right[1], view.right[2]) < 1e-4f) return false;  // straight up or down
  Normalise(view.forward);
  Normalise(view.right);
  Cross(view.right, view.forward, view.up);
  return true;
}

// The game's LockSetActor, at once: from then on the camera keeps that place in the player's frame.
bool StandinGame::LockCameraOnPlayer(const float offset[3], const float target[3]) {
  StandinCameraView view;
  if (camera == nullptr || !ViewFromPlayer(offset, target, view)) return false;
  cameraLocked = true;
  std::memcpy(lockOffset, offset, sizeof lockOffset);
  std::memcpy(lockTarget, target, sizeof lockTarget);
  SetCamera(view);
  Log("camera locked on the player at (" + std::to_string(std::lround(view.position[0] * 100)) + ", " +
      std::to_string(std::lround(view.position[1] * 100)) + ", " + std::to_string(std::lround(view.position[2] * 100)) +
      ") cm");
  return true;
}

void StandinGame::UnlockCamera() {
  cameraLocked = false;
  if (player == nullptr) SetCamera(StandinCameraView{});
  FollowPlayer();
}

// The game's own camera: behind and above the local player, looking past him, wherever he goes and turns; a
// script's lock keeps its own place instead. Without a player it stays where it is.
void StandinGame::FollowPlayer() {
  static constexpr float kBehind[3] = {0, -4.5f, 2.1f};
  static constexpr float kLookAt[3] = {0, 1.5f, 1.3f};
  StandinCameraView view;
  if (ViewFromPlayer(cameraLocked ? lockOffset : kBehind, cameraLocked ? lockTarget : kLookAt, view)) SetCamera(view);
}

}  // namespace qor::standin
