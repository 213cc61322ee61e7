#pragma once
// A 3D label set by the server or a client script.

#include <cstdint>
#include <string>

#include "client/game/GameTypes.h"

namespace qor::client {

struct LabelData {
  std::string text;
  Vec3 position;  // an offset from the player when attached
  uint32_t colour = 0xFFFFFF;
  float drawDistance = 30;     // metres
  uint16_t attached = 0xFFFF;  // player id, 0xFFFF none
};

}  // namespace qor::client
