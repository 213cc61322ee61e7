#pragma once
// An ImGui context without a renderer, a game with a camera and remote characters where the test puts them, and
// keys the test holds down: enough to run the overlay's frames in process.

#include <imgui.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "client/runtime/overlay/Overlay.h"
#include "client/runtime/overlay/OverlayPlatform.h"
#include "tests/support/HeadlessImGui.h"
#include "tests/support/NullGame.h"

namespace qor::test {

class HeldKeys final : public client::OverlayPlatform {
 public:
  std::set<int>* down;
  bool* foregroundOurs;
  std::vector<std::string>* opened;
  HeldKeys(std::set<int>* d, bool* ours, std::vector<std::string>* o) : down(d), foregroundOurs(ours), opened(o) {}
  bool KeyDown(int key) override { return down->count(key) != 0; }
  bool ForegroundVisible() override { return true; }
  bool ForegroundIsOurs() override { return *foregroundOurs; }
  void OpenWebSite(const std::string& address) override { opened->push_back(address); }
};

// The camera stands at the origin looking along +y, z up, 90 degrees across a square view.
class SceneGame : public NullGame {
 public:
  bool inWorld = true;
  bool cameraReadable = true;
  std::map<uint16_t, Vec3> characters;
  Vec3 local;
  std::vector<bool> captures;  // what the overlay said of the input capture, frame by frame

  bool IsLocalPlayerInWorld() override { return inWorld; }
  std::optional<Vec3> GetRemotePlayerPosition(uint16_t player) override {
    const auto found = characters.find(player);
    if (found == characters.end()) return std::nullopt;
    return found->second;
  }
  PlayerStateData GetLocalPlayerState() override {
    PlayerStateData s;
    s.position = local;
    return s;
  }
  void CaptureInput(bool on) override { captures.push_back(on); }
  bool GetCamera(CameraData& camera) override {
    if (!cameraReadable) return false;
    camera.position = {0, 0, 0};
    camera.right = {1, 0, 0};
    camera.forward = {0, 1, 0};
    camera.up = {0, 0, 1};
    camera.tanHalfFov = 1;
    camera.tanHalfFovOverAspect = 1;
    return true;
  }
};

}  // namespace qor::test
