#pragma once
// Between world points and screen pixels through the game camera.

#include <optional>

#include "client/game/GameTypes.h"

namespace qor::client {

struct ScreenPoint {
  float x = 0, y = 0;
  float distance = 0;  // from the camera
};

// Both give nothing rather than an answer that is not finite.
// Nothing for a point behind the camera or nearer than 0.1 m along its view.
std::optional<ScreenPoint> WorldToScreen(const CameraData& camera, const Vec3& point, float width, float height);
// The point `distance` metres from the camera through the pixel; nothing without a display.
std::optional<Vec3> ScreenToWorld(const CameraData& camera, float x, float y, float distance, float width,
                                  float height);

}  // namespace qor::client
