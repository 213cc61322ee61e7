#include <windows.h>

#include <chrono>

#include "client/scripts/ScriptEnvironment.h"

namespace qor::client {

ScriptEnvironment ScriptEnvironment::System() {
  return {
      [] {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
      },
      [] {
        DWORD process = 0;
        GetWindowThreadProcessId(GetForegroundWindow(), &process);
        return process == GetCurrentProcessId();
      },
      [](int key) { return (GetAsyncKeyState(key) & 0x8000) != 0; }};
}

}  // namespace qor::client
