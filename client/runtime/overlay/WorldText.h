#pragma once
// Nameplates above remote players and 3D labels, projected with the game's camera onto ImGui's background list.

#include <imgui.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "client/game/IGame.h"
#include "client/net/LabelData.h"
#include "client/runtime/overlay/WorldProjection.h"

namespace qor::client {

// One frame's pass: the camera is read once, so every item of the frame is projected with the same view.
class WorldTextPass {
 public:
  WorldTextPass(IGame& game, const WorldSettings& world, std::optional<uint16_t> ownId, ImVec2 display,
                float bannerAlpha, WorldTextRules rules = {});

  bool HasCamera() const { return hasCamera_; }
  void DrawNameplate(uint16_t player, const std::string& name, float health);
  void DrawServerLabels(ImVec2 display, const LabelData& label);
  void DrawLabel(const LabelData& label) { DrawServerLabels(display_, label); }

 private:
  IGame& game_;
  const WorldSettings& world_;
  std::optional<uint16_t> ownId_;
  ImVec2 display_;
  float banner_;
  WorldTextRules rules_;
  CameraData camera_;
  bool hasCamera_ = false;
};

void DrawWorldText(float x, float y, std::string_view text, uint32_t colour, float alpha);
void DrawNameText(float x, float y, std::string_view name, float alpha);
void DrawHealthBar(float x, float y, float health, float alpha);

}  // namespace qor::client
