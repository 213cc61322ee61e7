#pragma once
// Structured-exception guard for reads and calls into game memory. A fault inside the body ends the body at
// once and the guard reports false. The body must hold no object with a destructor (nothing is unwound).

#include <utility>

namespace qor::client {

// How many guards the calling thread is inside; a crash handler treats faults at depth > 0 as handled.
int EngineGuardDepth();

// Runs body(context) under the guard; false when it faulted.
bool RunGuarded(void (*body)(void*), void* context);

template <typename Body>
bool Guarded(Body&& body) {
  return RunGuarded([](void* p) { (*static_cast<std::remove_reference_t<Body>*>(p))(); },
                    const_cast<void*>(static_cast<const void*>(&body)));
}

}  // namespace qor::client
