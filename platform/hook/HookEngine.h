#pragma once
// Inline hooks on x64 functions: initialise once, create and enable one hook per target, call the
// original through its trampoline. Hooks are never removed.

#include <string>

namespace qor::hook {

enum class HookStatus {
  Ok,
  AlreadyInitialized,
  NotInitialized,
  AlreadyCreated,
  NotCreated,
  UnsupportedPrologue,
  NoMemory,
  WriteFailed,
};

const char* HookStatusText(HookStatus status);

// Fails with AlreadyInitialized on a second call.
HookStatus InitializeHooks();

// Builds the trampoline of target; *trampoline calls the original function once the hook is enabled.
// `why` (optional) receives the reason when the prologue can't be moved.
HookStatus CreateHook(void* target, void* detour, void** trampoline, std::string* why = nullptr);

// Writes the jump to the detour over the target.
HookStatus EnableHook(void* target);

}  // namespace qor::hook
