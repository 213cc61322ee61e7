#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include "platform/hook/ExecutableMemory.h"

namespace qor::hook {

void* AllocateExecutableNear(uintptr_t nearTo, size_t size) {
  const uintptr_t step = 0x10000;
  const uintptr_t base = nearTo & ~(step - 1);
  for (uintptr_t distance = step; distance < 0x7FF00000; distance += step) {
    for (int sign = -1; sign <= 1; sign += 2) {
      const uintptr_t hint = sign < 0 ? base - distance : base + distance;
      if (sign < 0 && distance > base) continue;
      void* p = mmap(reinterpret_cast<void*>(hint), size, PROT_READ | PROT_WRITE | PROT_EXEC,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
      if (p == MAP_FAILED) continue;
      if (p == reinterpret_cast<void*>(hint)) return p;
      munmap(p, size);  // an old kernel ignored the hint
    }
  }
  return nullptr;
}

// Natively the engine only runs in tests of the relocation, where no other thread runs hooked code.
bool WriteCode(void* address, const void* bytes, size_t size, const CodeMove*, size_t) {
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t start = reinterpret_cast<uintptr_t>(address) & ~(page - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(address) + size + page - 1) & ~(page - 1);
  if (mprotect(reinterpret_cast<void*>(start), end - start, PROT_READ | PROT_WRITE | PROT_EXEC) != 0) return false;
  std::memcpy(address, bytes, size);
  // Code pages stay writable: the original protection isn't known without parsing /proc/self/maps.
  __builtin___clear_cache(static_cast<char*>(address), static_cast<char*>(address) + size);
  return true;
}

size_t ReadableBytes(uintptr_t, size_t wanted) {
  // Natively the engine is only used on our own code, whose pages are mapped whole.
  return wanted;
}

}  // namespace qor::hook
