#pragma once
// Structured-exception guard for reads and calls into game memory. An exception that would leave the body
// ends it at once and the guard reports false; handlers inside the body (the game's own) see theirs first. A
// stack overflow is not the guard's: unwound, it would leave the thread without its guard page, so that the
// next one ended the game unreported; it goes on to the crash handler.
// Frames between the fault and the guard are unwound; the body should still hold no object with a destructor,
// since clean-up of this runtime's frames is not run for faults.

#include <utility>

namespace qor::client {

// How many guards the calling thread is inside; a crash handler treats faults at depth > 0 as handled.
// Safe to call from an exception handler (it neither allocates nor locks).
int EngineGuardDepth();

// Whether the guard takes an exception of this code (a crash handler leaves those to it).
bool EngineGuardTakes(unsigned long code);

// Runs body(context) under the guard; false when an exception left it.
bool RunGuarded(void (*body)(void*), void* context);

template <typename Body>
bool Guarded(Body&& body) {
  return RunGuarded([](void* p) { (*static_cast<std::remove_reference_t<Body>*>(p))(); },
                    const_cast<void*>(static_cast<const void*>(&body)));
}

}  // namespace qor::client
