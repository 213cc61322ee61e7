#include "shared/ModuleDirectory.h"

#include "shared/PathText.h"

namespace qor {

std::wstring GetModuleFilePath(HMODULE module, size_t initialCapacity) {
  // The system cuts a name that does not fit without saying so except through the returned length.
  std::wstring buffer(initialCapacity == 0 ? 1 : initialCapacity, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(module, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    if (n < buffer.size()) {
      buffer.resize(n);
      return buffer;
    }
    if (buffer.size() >= 32768) return {};
    buffer.resize(buffer.size() * 2);
  }
}

std::wstring GetModuleDirectory(HMODULE module) { return ParentFolder(GetModuleFilePath(module)); }

}  // namespace qor
