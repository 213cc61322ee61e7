#pragma once
// Game-side effects of the world settings that detours need: the model-slot limits and the closed shops.

#include <map>

namespace qor::client {

// SDS slot type to its minimum number of entries.
const std::map<int, int>& ModelSlotMinimums();

// After the game filled its SDS slot configuration: raises the maxima of the slot types in the table.
void RaiseSdsSlotLimits(void* configuration);

// Inside a datastore call from a game Lua state: a shop's translocator variable is set to 1 the first time.
void KeepShopClosed(void* luaState);

}  // namespace qor::client
