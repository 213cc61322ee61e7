#pragma once
// Steps of hook installation and detour work whose parts come later; see PLACEHOLDERS.md.

#include <cstdint>

#include "client/game/IGame.h"

namespace qor::client {

class GameDE;

// Makes a new page layer, replacing an earlier one, and hands it to the frame driver and the key forwarder.
void InstallPageLayer(GameDE& game);
// The window procedure's keyboard messages for the newest page layer.
void ForwardKeyToWebLayer(uint32_t message, uintptr_t wParam, intptr_t lParam);

}  // namespace qor::client
