// A stack overflow inside the engine guard, on a thread of the game's 1 MiB reserve, with the crash handler
// installed: `GuardOverflowProgram <log file>`. The program logs "[test] the guard took the overflow" when the
// guarded call came back; the program's own last-chance filter logs the code it got and ends the process; where
// the thread ends instead (Wine), the program logs "[test] the overflow thread ended".

#include <windows.h>

#include <climits>
#include <filesystem>

#include "client/game/crash/CrashHandler.h"
#include "client/game/engine/EngineGuard.h"
#include "shared/Log.h"

namespace {

constexpr DWORD kGameStackReserve = 1 << 20;
constexpr DWORD kThreadLimitMs = 30000;

volatile int g_sink = 0;
volatile int g_depthLimit = INT_MAX;  // never reached; the stack ends first

__attribute__((noinline)) int Overflow(int depth) {
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  if (depth >= g_depthLimit) return frame[0];
  return Overflow(depth + 1) + frame[0];
}

DWORD WINAPI GuardedOverflow(void*) {
  const bool completed = qor::client::Guarded([] { g_sink = Overflow(0); });
  qor::LogFormat("[test] the guard took the overflow ({})", completed ? "completed" : "failed");
  return 0;
}

LONG WINAPI LastChance(EXCEPTION_POINTERS* info) {
  qor::LogFormatFromFault("[test] the program's own filter got {:08X}", info->ExceptionRecord->ExceptionCode);
  return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  qor::OpenLogFile(std::filesystem::path(argv[1]));
  qor::client::InstallCrashHandler();
  SetUnhandledExceptionFilter(LastChance);
  DWORD id = 0;
  HANDLE thread =
      CreateThread(nullptr, kGameStackReserve, GuardedOverflow, nullptr, STACK_SIZE_PARAM_IS_A_RESERVATION, &id);
  if (thread == nullptr) return 4;
  const bool ended = WaitForSingleObject(thread, kThreadLimitMs) == WAIT_OBJECT_0;
  CloseHandle(thread);
  if (!ended) return 5;
  qor::Log("[test] the overflow thread ended");
  return 0;
}
