#pragma once
// Projection of world points onto the screen with the game's camera, and the nameplate and label rules.

#include <cstdint>
#include <functional>
#include <optional>

#include "client/game/GameTypes.h"
#include "client/net/LabelData.h"

namespace qor::client {

struct ScreenPoint {
  float x = 0;  // display fractions: 0 left or top, 1 right or bottom
  float y = 0;
  float distance = 0;  // metres from the camera
};

struct WorldTextRules {
  float nameplateHeight = 2.05f;  // above the character's position
  float nameplateRange = 60.0f;
  float nameplateFade = 15.0f;  // over the last metres of the range
  float labelFade = 5.0f;       // over the last metres of a label's draw distance
  float margin = 0.2f;          // how far off screen a point may still be drawn
  float nearest = 0.1f;         // the nearest depth drawn
};

// False for a point behind the camera or nearer than the rules allow.
bool ProjectPoint(const CameraData& camera, const Vec3& point, ScreenPoint& out, const WorldTextRules& rules = {});

// Strictly inside the screen widened by the margin on every side.
bool WithinMargin(const ScreenPoint& point, const WorldTextRules& rules = {});

// The nameplate's alpha at that distance under a status banner of alpha `banner`; empty when not drawn.
std::optional<float> NameplateAlpha(float distance, float banner, const WorldTextRules& rules = {});
std::optional<float> LabelAlpha(float distance, float drawDistance, float banner, const WorldTextRules& rules = {});

// Where a label stands: its position, or its offset from the player it follows; empty when that player has no
// character in the game.
std::optional<Vec3> LabelPoint(const LabelData& label, std::optional<uint16_t> ownId,
                               const std::function<Vec3()>& localPosition,
                               const std::function<std::optional<Vec3>(uint16_t)>& remotePosition);

// The health bar's fill colour as 0xRRGGBB: brighter when low.
uint32_t HealthBarColour(float health);

}  // namespace qor::client
