#pragma once
// The detours of the game functions, reached through the hook table of GameHooks.cpp.

#include <cstdint>

namespace qor::client {

// The module tick that the module-registration detour registers: the main-menu autostart.
void StartGameFromMainMenu();

// Where the detours hand their fist-fight events to the local game-event queues (nothing without a GameDE).
void RecordFightPicked();
void RecordMeleeAction(uint8_t action, float value);

}  // namespace qor::client
