#include <windows.h>
// after windows.h
#include <tlhelp32.h>

#include <cstring>
#include <vector>

#include "platform/hook/ExecutableMemory.h"

namespace qor::hook {

void* AllocateExecutableNear(uintptr_t nearTo, size_t size) {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  const uintptr_t granularity = info.dwAllocationGranularity;
  const uintptr_t lowest = nearTo > 0x7FF00000 ? nearTo - 0x7FF00000 : granularity;
  const uintptr_t highest = nearTo + 0x7FF00000;
  // Search downwards first, then upwards, for a free region big enough.
  for (int direction = 0; direction < 2; ++direction) {
    uintptr_t address = (nearTo & ~(granularity - 1));
    while (direction == 0 ? address > lowest : address < highest) {
      address = direction == 0 ? address - granularity : address + granularity;
      MEMORY_BASIC_INFORMATION mbi;
      if (VirtualQuery(reinterpret_cast<void*>(address), &mbi, sizeof mbi) == 0) break;
      if (mbi.State != MEM_FREE) {
        if (direction == 1) {
          const uintptr_t next = reinterpret_cast<uintptr_t>(mbi.BaseAddress) + mbi.RegionSize;
          address = ((next + granularity - 1) & ~(granularity - 1)) - granularity;
        }
        continue;
      }
      void* p = VirtualAlloc(reinterpret_cast<void*>(address), size, MEM_RESERVE | MEM_COMMIT, PAGE_EXECUTE_READWRITE);
      if (p != nullptr) return p;
    }
  }
  return nullptr;
}

namespace {

// Opened, not yet suspended: everything that may allocate happens before the first suspension, since a
// suspended thread may hold the heap's lock.
std::vector<HANDLE> OpenOtherThreads() {
  std::vector<HANDLE> threads;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return threads;
  const DWORD process = GetCurrentProcessId();
  const DWORD self = GetCurrentThreadId();
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID != process || entry.th32ThreadID == self) continue;
    HANDLE thread =
        OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT | THREAD_SET_CONTEXT, FALSE, entry.th32ThreadID);
    if (thread != nullptr) threads.push_back(thread);
  }
  CloseHandle(snapshot);
  return threads;
}

void MoveOutOfPatch(HANDLE thread, const CodeMove* moves, size_t moveCount) {
  CONTEXT context{};
  context.ContextFlags = CONTEXT_CONTROL;
  // Reading the context also waits until the thread has really stopped.
  if (!GetThreadContext(thread, &context)) return;
  for (size_t i = 0; i < moveCount; ++i) {
    if (context.Rip != moves[i].from) continue;
    context.Rip = moves[i].to;
    SetThreadContext(thread, &context);
    return;
  }
}

}  // namespace

bool WriteCode(void* address, const void* bytes, size_t size, const CodeMove* moves, size_t moveCount) {
  std::vector<HANDLE> threads = OpenOtherThreads();
  std::vector<bool> suspended(threads.size(), false);
  for (size_t i = 0; i < threads.size(); ++i) {
    suspended[i] = SuspendThread(threads[i]) != static_cast<DWORD>(-1);
    if (suspended[i]) MoveOutOfPatch(threads[i], moves, moveCount);
  }
  DWORD old = 0;
  const bool writable = VirtualProtect(address, size, PAGE_EXECUTE_READWRITE, &old) != 0;
  if (writable) {
    std::memcpy(address, bytes, size);
    DWORD ignored = 0;
    VirtualProtect(address, size, old, &ignored);
    FlushInstructionCache(GetCurrentProcess(), address, size);
  }
  for (size_t i = 0; i < threads.size(); ++i) {
    if (suspended[i]) ResumeThread(threads[i]);
    CloseHandle(threads[i]);
  }
  return writable;
}

size_t ReadableBytes(uintptr_t address, size_t wanted) {
  size_t readable = 0;
  while (readable < wanted) {
    MEMORY_BASIC_INFORMATION mbi;
    if (VirtualQuery(reinterpret_cast<void*>(address + readable), &mbi, sizeof mbi) == 0) break;
    if (mbi.State != MEM_COMMIT || (mbi.Protect & (PAGE_NOACCESS | PAGE_GUARD)) != 0) break;
    const uintptr_t end = reinterpret_cast<uintptr_t>(mbi.BaseAddress) + mbi.RegionSize;
    readable = end - address;
  }
  return readable < wanted ? readable : wanted;
}

}  // namespace qor::hook
