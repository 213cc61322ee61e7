// The client library's entry point: makes the game bridge, hands it what it needs of the runtime, and hands it to
// the runtime's start-up.

#include <windows.h>

#include <memory>
#include <utility>

#include "client/game/GameDE.h"
#include "client/runtime/ClientStartup.h"
#include "client/runtime/GameWiring.h"
#include "client/runtime/input/InputCapture.h"

// Runs under the loader lock: only the hand-over happens here, the start-up runs on the init thread.
BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
  // Only the process's end: the library is never unloaded while the game runs, its hooks stay.
  if (reason == DLL_PROCESS_DETACH && reserved != nullptr) {
    try {
      qor::client::LeaveServerAtExit();
    } catch (...) {
    }
    return TRUE;
  }
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  DisableThreadLibraryCalls(module);
  try {
    // The owner frees the object if the hand-over throws.
    auto game = std::make_unique<qor::client::GameDE>();
    game->inputCapture = qor::client::SetInputCapture;
    game->runtimeHooks = qor::client::RuntimeHooks();
    qor::client::StartClient(module, std::move(game));
  } catch (...) {
  }
  return TRUE;
}
