#pragma once
// The one seam through which the bridge finds the game: every game address is GameBase() + offset.

#include <cstdint>

namespace qor::client {

// The game executable's module base, fetched afresh at each call unless a test has set a base.
uintptr_t GameBase();

// Tests point the bridge at a stand-in image; 0 goes back to the executable's own base.
void SetGameBaseForTest(uintptr_t base);

template <typename T>
T* GameAddress(uintptr_t offset) {
  return reinterpret_cast<T*>(GameBase() + offset);
}

}  // namespace qor::client
