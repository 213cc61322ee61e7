// The stand-in's camera manager: a pointer at the game's offset to a manager whose main camera holds a 3 x 4
// matrix (columns right, forward, up, position), a field of view and an aspect value.

#include <cstring>

#include "standin/game/image/StandinGame.h"

namespace qor::standin {
namespace {

constexpr uintptr_t kCameraManager = 0x1CD5D88;
constexpr uintptr_t kMainCamera = 0x120;
constexpr uintptr_t kMatrix = 0x70;
constexpr uintptr_t kFieldOfView = 0x174;
constexpr uintptr_t kAspect = 0x178;

}  // namespace

void StandinGame::BuildCamera() {
  uint8_t* manager = Allocate(0x140);
  camera = Allocate(0x180);
  if (manager == nullptr || camera == nullptr) return;
  At<uint8_t*>(manager, kMainCamera) = camera;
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
  std::memcpy(camera + kMatrix, m, sizeof m);
  At<float>(camera, kFieldOfView) = view.fieldOfView;
  At<float>(camera, kAspect) = view.aspect;
}

}  // namespace qor::standin
