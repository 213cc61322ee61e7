#pragma once
// The page layer: made when the hooks go in, fed the window's keyboard messages.

#include <cstdint>

#include "client/game/IGame.h"

namespace qor::client {

class GameDE;

// Makes a new page layer, replacing an earlier one, and hands it to the frame driver and the key forwarder.
void InstallPageLayer(GameDE& game);
// The window procedure's keyboard messages for the newest page layer.
void ForwardKeyToWebLayer(uint32_t message, uintptr_t wParam, intptr_t lParam);

}  // namespace qor::client
