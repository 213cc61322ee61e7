#pragma once
// What the game bridge needs of the runtime for its hook installation.

#include "client/game/HookInstallers.h"

namespace qor::client {

// The DirectInput hooks, the page layer and the Present hooks.
HookInstallers RuntimeHooks();

}  // namespace qor::client
