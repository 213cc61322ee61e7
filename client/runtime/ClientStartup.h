#pragma once
// How the client library comes to life inside the game and lets the launcher go.

#include <windows.h>

#include <memory>
#include <string>

#include "client/game/IGame.h"
#include "client/runtime/ClientSettings.h"

namespace qor::client {

// Keeps the module handle and the game, replacing (and deleting) a previous game, and starts the init thread.
// A thread that cannot be made is not reported: the game then runs without the client.
void StartClient(HMODULE module, std::unique_ptr<IGame> game);

// At the process's exit (the loader's detach, every other thread already ended): the server hears that the
// player left. Nothing is shut down or freed, and nothing waits: a thread that ended while holding a lock
// would hold it for ever.
void LeaveServerAtExit();

// Runs the start-up steps once and returns 0; no exception leaves it.
DWORD WINAPI ClientInitThread(LPVOID);

// The client library's own module, as handed to StartClient.
HMODULE ClientModule();

// Filled once by the init thread before any hook is installed; read-only afterwards.
const ClientSettings& CurrentClientSettings();

// The frame step of the start-up, which the frame driver provides.
void OnFrame();

}  // namespace qor::client
