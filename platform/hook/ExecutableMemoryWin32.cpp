#include <windows.h>

#include <cstring>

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

bool WriteCode(void* address, const void* bytes, size_t size) {
  DWORD old = 0;
  if (!VirtualProtect(address, size, PAGE_EXECUTE_READWRITE, &old)) return false;
  std::memcpy(address, bytes, size);
  DWORD ignored = 0;
  VirtualProtect(address, size, old, &ignored);
  FlushInstructionCache(GetCurrentProcess(), address, size);
  return true;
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
