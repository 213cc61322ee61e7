#pragma once
// The detours of the game functions, reached through the hook table of GameHooks.cpp.

#include <cstdint>

namespace qor::client {

// The module tick that the module-registration detour registers: the main-menu autostart.
void StartGameFromMainMenu();

}  // namespace qor::client
