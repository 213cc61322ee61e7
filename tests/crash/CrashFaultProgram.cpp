// Faults on purpose with the crash handler installed: qor_crash_fault_program <log file> <mode>.
//   write, read: guarded faults, then one real fault that only the program's own last-chance filter takes: it
//   logs the code and ends the program with it (as a game's crash reporter would; no debugger is started)
//   budget: guarded faults, then eleven faults that a game frame of its own catches; exits with 0
//   trace: a stack trace from a known function; exits with 0
//   inlog: a fault inside the log while this thread holds its lock (standard output's buffer is unreadable)
//   heldlog: a write fault while another thread holds the log for good, stuck on a standard output that is a
//   full pipe; the handler waits kHeldLogWait for the log
//   brokenframe: a write fault that a game frame catches, below a frame whose frame pointer is wild: the walk
//   faults inside the handler when it gets there; exits with 0
//   overflow-game, overflow-client: a stack overflow on a thread of 1 MiB reserve, as the game's; the client's
//   threads have the report's stack guarantee. The program logs "[test] overflow thread N" and, once the thread
//   is gone, "[test] the overflow thread ended"; exits with 0
//   overflow-stuck: a stack overflow on a thread that holds the loader's lock, which the reporter then waits for;
//   the handler waits kStuckHandOverWait for the report. Ends the program without the loader once the thread is
//   gone or kThreadLimitMs passed
//   stackuse: a fault that a game frame catches on a painted stack; logs "[test] stack used: dispatch D report R"
//   (bytes below the faulting frame down to the crash handler's entry, and below that)
// "[test] site" lines give the offsets of the functions that fault, from the program's own base.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "client/game/crash/CrashHandler.h"
#include "client/game/engine/EngineGuard.h"
#include "client/runtime/ClientStartup.h"
#include "shared/Log.h"
#include "tests/support/GameFrame.h"

extern "C" {
// Calls qor_test_CaughtBelow with its frame pointer, which its unwind data restores the stack from, set to
// 0x10: a walk that unwinds this frame faults, a dispatch that stops at the frame below does not.
void qor_test_BrokenFrameAbove();
void qor_test_CaughtBelow();
}
asm(".text\n"
    ".globl qor_test_BrokenFrameAbove\n"
    ".def qor_test_BrokenFrameAbove; .scl 2; .type 32; .endef\n"
    ".seh_proc qor_test_BrokenFrameAbove\n"
    "qor_test_BrokenFrameAbove:\n"
    "  pushq %rbp\n"
    "  .seh_pushreg %rbp\n"
    "  movq %rsp, %rbp\n"
    "  .seh_setframe %rbp, 0\n"
    "  subq $32, %rsp\n"
    "  .seh_stackalloc 32\n"
    "  .seh_endprologue\n"
    "  movq $0x10, %rbp\n"
    "  call qor_test_CaughtBelow\n"
    "  nop\n"
    "  addq $32, %rsp\n"
    "  popq %rbp\n"
    "  ret\n"
    ".seh_endproc\n");

namespace {

constexpr DWORD kThreadLimitMs = 30000;
constexpr DWORD kOverflowReserve = 1 << 20;
constexpr size_t kPaintBytes = 96 * 1024;
constexpr unsigned char kPaint = 0xA5;
constexpr std::chrono::milliseconds kHeldLogWait{2000};
constexpr std::chrono::milliseconds kStuckHandOverWait{500};

volatile uintptr_t g_bad = 0;
volatile int g_sink = 0;
volatile int g_depthLimit = INT_MAX;

uintptr_t Offset(const void* function) {
  return reinterpret_cast<uintptr_t>(function) - reinterpret_cast<uintptr_t>(GetModuleHandleW(nullptr));
}

__attribute__((noinline)) void WriteFault() { *reinterpret_cast<volatile int*>(g_bad + 0x10) = 1; }
__attribute__((noinline)) void ReadFault() { g_sink = *reinterpret_cast<volatile int*>(g_bad + 0x20); }
__attribute__((noinline)) void CaughtFault(void*) { *reinterpret_cast<volatile int*>(g_bad + 0x40) = 1; }
extern "C" void qor_test_CaughtBelow() { qor::test::RunInGameFrame(&CaughtFault, nullptr, EXCEPTION_ACCESS_VIOLATION); }
__attribute__((noinline)) void TraceFromHere() {
  qor::client::LogStackTrace("from the test");
  g_sink = 1;  // keeps the call from being a tail call
}

__attribute__((noinline)) int Overflow(int depth) {
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  if (depth >= g_depthLimit) return frame[0];
  return Overflow(depth + 1) + frame[0];
}

DWORD WINAPI OverflowHoldingTheLoader(void*) {
  using LockLoader = LONG(NTAPI*)(ULONG, ULONG*, ULONG_PTR*);
  const auto lock = reinterpret_cast<LockLoader>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "LdrLockLoaderLock")));
  ULONG_PTR cookie = 0;
  if (lock == nullptr || lock(0, nullptr, &cookie) != 0) return 4;
  return static_cast<DWORD>(Overflow(0));
}

// A thread the client owns when given any argument.
DWORD WINAPI OverflowThread(void* clientThread) {
  if (clientThread != nullptr) qor::client::ReserveCrashReportStack();
  return static_cast<DWORD>(Overflow(0));
}

LONG WINAPI LastChance(EXCEPTION_POINTERS* info) {
  // On the faulting thread, which may hold the log.
  qor::LogFormatFromFault("[test] the program's own filter got {:08X}", info->ExceptionRecord->ExceptionCode);
  return EXCEPTION_EXECUTE_HANDLER;
}

void GuardedFaults() {
  for (int i = 0; i < 12; ++i) qor::client::Guarded([] { *reinterpret_cast<volatile int*>(g_bad + 0x30) = 1; });
}

bool FileHas(const std::filesystem::path& path, const std::string& text) {
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

// Standard output becomes a pipe that is full and that nobody reads: the next write to it blocks for good.
bool StdoutToAFullPipe() {
  const std::wstring name = L"\\\\.\\pipe\\qor_crash_full_stdout_" + std::to_wstring(GetCurrentProcessId());
  HANDLE server =
      CreateNamedPipeW(name.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_NOWAIT, 1, 4096, 4096, 0, nullptr);
  if (server == INVALID_HANDLE_VALUE) return false;
  HANDLE client = CreateFileW(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (client == INVALID_HANDLE_VALUE) return false;
  char fill[1024] = {};
  for (DWORD written = 1; written != 0;)
    if (!WriteFile(server, fill, sizeof fill, &written, nullptr)) return false;
  DWORD mode = PIPE_WAIT;
  if (!SetNamedPipeHandleState(server, &mode, nullptr, nullptr)) return false;
  std::fflush(stdout);
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(server), _O_WRONLY | _O_BINARY);
  return fd >= 0 && _dup2(fd, _fileno(stdout)) == 0;
}

DWORD WINAPI HoldTheLog(void*) {
  qor::Log("[test] holding the log");  // in the file, then stuck on standard output with the lock held
  return 0;
}

// Called after the crash handler, on the faulting thread at the depth the crash handler was entered.
std::atomic<uintptr_t> g_handlerEntry{0};
LONG CALLBACK NoteHandlerEntry(EXCEPTION_POINTERS* info) {
  if (info->ExceptionRecord->ExceptionCode == EXCEPTION_ACCESS_VIOLATION)
    g_handlerEntry = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  return EXCEPTION_CONTINUE_SEARCH;
}

// Fills the stack below its caller's frame with the paint; returns the lowest painted address.
__attribute__((noinline)) uintptr_t Paint() {
  auto* area = static_cast<volatile unsigned char*>(__builtin_alloca(kPaintBytes));
  for (size_t i = 0; i < kPaintBytes; ++i) area[i] = kPaint;
  return reinterpret_cast<uintptr_t>(area);
}

__attribute__((noinline)) void MeasureStackUse() {
  const auto top = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  const uintptr_t low = Paint();
  AddVectoredExceptionHandler(0, NoteHandlerEntry);
  qor::test::RunInGameFrame(&CaughtFault, nullptr, EXCEPTION_ACCESS_VIOLATION);
  auto* bytes = reinterpret_cast<const volatile unsigned char*>(low);
  size_t untouched = 0;
  while (untouched < kPaintBytes && bytes[untouched] == kPaint) ++untouched;
  const uintptr_t deepest = low + untouched;
  qor::LogFormat("[test] stack used: dispatch {} report {} painted {}", top - g_handlerEntry, g_handlerEntry - deepest,
                 kPaintBytes);
}

DWORD WINAPI StackUseThread(void*) {
  MeasureStackUse();
  return 0;
}

int RunOnThread(LPTHREAD_START_ROUTINE routine, void* argument, const char* name) {
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, kOverflowReserve, routine, argument, STACK_SIZE_PARAM_IS_A_RESERVATION, &id);
  if (thread == nullptr) return 4;
  qor::LogFormat("[test] {} thread {}", name, id);
  const bool ended = WaitForSingleObject(thread, kThreadLimitMs) == WAIT_OBJECT_0;
  CloseHandle(thread);
  if (ended)
    qor::LogFormat("[test] the {} thread ended", name);
  else
    qor::LogFormat("[test] the {} thread still runs", name);
  return ended ? 0 : 5;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::filesystem::path logFile(argv[1]);
  qor::OpenLogFile(logFile);
  qor::client::InstallCrashHandler();
  SetUnhandledExceptionFilter(LastChance);
  qor::LogFormat("[test] site write {:X} read {:X} caught {:X} trace {:X} overflow {:X} brokenframe {:X}",
                 Offset(reinterpret_cast<void*>(&WriteFault)), Offset(reinterpret_cast<void*>(&ReadFault)),
                 Offset(reinterpret_cast<void*>(&CaughtFault)), Offset(reinterpret_cast<void*>(&TraceFromHere)),
                 Offset(reinterpret_cast<void*>(&Overflow)),
                 Offset(reinterpret_cast<void*>(&qor_test_BrokenFrameAbove)));
  const std::string mode = argv[2];
  if (mode == "trace") {
    TraceFromHere();
    return 0;
  }
  if (mode == "overflow-game") return RunOnThread(OverflowThread, nullptr, "overflow");
  if (mode == "overflow-client") return RunOnThread(OverflowThread, reinterpret_cast<void*>(uintptr_t{1}), "overflow");
  if (mode == "overflow-stuck") {
    qor::client::SetCrashHandlerWaits({.handOver = kStuckHandOverWait});
    RunOnThread(OverflowHoldingTheLoader, nullptr, "overflow");
    // Its thread may have taken the loader's lock along, which an ordinary exit waits for.
    TerminateProcess(GetCurrentProcess(), 0);
  }
  if (mode == "stackuse") return RunOnThread(StackUseThread, nullptr, "measuring");
  GuardedFaults();
  if (mode == "write") WriteFault();
  if (mode == "read") ReadFault();
  if (mode == "brokenframe") {
    qor_test_BrokenFrameAbove();
    qor::Log("[test] done");
    return 0;
  }
  if (mode == "inlog") {
    void* unreadable = VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS);
    if (std::freopen("NUL", "wb", stdout) == nullptr || unreadable == nullptr) return 4;
    std::setvbuf(stdout, static_cast<char*>(unreadable), _IOFBF, 4096);
    qor::Log("[test] into the unreadable buffer");
  }
  if (mode == "heldlog") {
    if (!StdoutToAFullPipe()) return 4;
    qor::client::SetCrashHandlerWaits({.logLock = kHeldLogWait});
    HANDLE holder = CreateThread(nullptr, 0, HoldTheLog, nullptr, 0, nullptr);
    if (holder == nullptr) return 4;
    for (DWORD waited = 0; !FileHas(logFile, "[test] holding the log"); waited += 10) {
      if (waited > kThreadLimitMs) return 5;
      Sleep(10);
    }
    WriteFault();
  }
  if (mode == "budget") {
    for (int i = 0; i < 11; ++i) qor::test::RunInGameFrame(&CaughtFault, nullptr, EXCEPTION_ACCESS_VIOLATION);
    qor::Log("[test] done");
    return 0;
  }
  return 3;
}
