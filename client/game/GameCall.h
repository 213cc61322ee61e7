#pragma once
// Calls into the game's code by offset or virtual slot. Only guarded bodies use these.

#include <cstdint>

#include "client/game/engine/GameBase.h"

namespace qor::client {

template <typename R, typename... A>
R CallGame(uintptr_t offset, A... args) {
  return reinterpret_cast<R (*)(A...)>(GameBase() + offset)(args...);
}

template <typename R, typename... A>
R CallSlot(void* object, int slot, A... args) {
  uintptr_t* table = *static_cast<uintptr_t**>(object);
  return reinterpret_cast<R (*)(void*, A...)>(table[slot])(object, args...);
}

template <typename T>
T& FieldAt(const void* object, uintptr_t offset) {
  return *reinterpret_cast<T*>(reinterpret_cast<uintptr_t>(object) + offset);
}

}  // namespace qor::client
