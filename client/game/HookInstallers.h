#pragma once
// The installers of the layers above the bridge, which the bridge's hook installation runs at their place in its
// order: the bridge cannot reach them itself, so whoever makes GameDE hands them over. One left empty is skipped.

#include <functional>

#include "client/game/IGame.h"

namespace qor::client {

class GameDE;

struct HookInstallers {
  std::function<bool()> directInput;
  std::function<void(GameDE&)> pageLayer;
  // Install's answer: whether the frame hook went in.
  std::function<bool(IGame::FrameCallback)> present;
};

}  // namespace qor::client
