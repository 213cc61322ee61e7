// Faults on purpose with the crash handler installed: qor_crash_fault_program <log file> <mode>.
//   write, read: guarded faults, then one real fault that only the program's own last-chance filter takes: it
//   logs the code and ends the program with it (as a game's crash reporter would; no debugger is started)
//   budget: guarded faults, then eleven faults that a game frame of its own catches; exits with 0
//   trace: a stack trace from a known function; exits with 0
//   inlog: a fault inside the log while this thread holds its lock (standard output's buffer is unreadable)
// "[test] site" lines give the offsets of the functions that fault, from the program's own base.

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "client/game/EngineGuard.h"
#include "client/runtime/ClientStartup.h"
#include "client/runtime/CrashHandler.h"
#include "shared/Log.h"
#include "tests/support/GameFrame.h"

namespace {

volatile uintptr_t g_bad = 0;
volatile int g_sink = 0;

uintptr_t Offset(const void* function) {
  return reinterpret_cast<uintptr_t>(function) - reinterpret_cast<uintptr_t>(GetModuleHandleW(nullptr));
}

__attribute__((noinline)) void WriteFault() { *reinterpret_cast<volatile int*>(g_bad + 0x10) = 1; }
__attribute__((noinline)) void ReadFault() { g_sink = *reinterpret_cast<volatile int*>(g_bad + 0x20); }
__attribute__((noinline)) void CaughtFault(void*) { *reinterpret_cast<volatile int*>(g_bad + 0x40) = 1; }
__attribute__((noinline)) void TraceFromHere() {
  qor::client::LogStackTrace("from the test");
  g_sink = 1;  // keeps the call from being a tail call
}

LONG WINAPI LastChance(EXCEPTION_POINTERS* info) {
  // On the faulting thread, which may hold the log.
  qor::LogFormatFromFault("[test] the program's own filter got {:08X}", info->ExceptionRecord->ExceptionCode);
  return EXCEPTION_EXECUTE_HANDLER;
}

void GuardedFaults() {
  for (int i = 0; i < 12; ++i) qor::client::Guarded([] { *reinterpret_cast<volatile int*>(g_bad + 0x30) = 1; });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  qor::OpenLogFile(std::filesystem::path(argv[1]));
  qor::client::InstallCrashHandler();
  SetUnhandledExceptionFilter(LastChance);
  qor::LogFormat("[test] site write {:X} read {:X} caught {:X} trace {:X}",
                 Offset(reinterpret_cast<void*>(&WriteFault)), Offset(reinterpret_cast<void*>(&ReadFault)),
                 Offset(reinterpret_cast<void*>(&CaughtFault)), Offset(reinterpret_cast<void*>(&TraceFromHere)));
  const char* mode = argv[2];
  if (std::strcmp(mode, "trace") == 0) {
    TraceFromHere();
    return 0;
  }
  GuardedFaults();
  if (std::strcmp(mode, "write") == 0) WriteFault();
  if (std::strcmp(mode, "read") == 0) ReadFault();
  if (std::strcmp(mode, "inlog") == 0) {
    void* unreadable = VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS);
    if (std::freopen("NUL", "wb", stdout) == nullptr || unreadable == nullptr) return 4;
    std::setvbuf(stdout, static_cast<char*>(unreadable), _IOFBF, 4096);
    qor::Log("[test] into the unreadable buffer");
  }
  if (std::strcmp(mode, "budget") == 0) {
    for (int i = 0; i < 11; ++i) qor::test::RunInGameFrame(&CaughtFault, nullptr, EXCEPTION_ACCESS_VIOLATION);
    qor::Log("[test] done");
    return 0;
  }
  return 3;
}
