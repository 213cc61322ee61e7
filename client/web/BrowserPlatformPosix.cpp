// The native build, where the runtime is linked in and there is no keyboard state to read.

#include <cstdlib>
#include <system_error>

#include "client/web/BrowserPlatform.h"

namespace qor::client {

LibraryLoad LoadFrameworkLibrary(const std::filesystem::path& file) {
  std::error_code error;
  if (std::filesystem::is_regular_file(file, error)) return {true, 0};
  return {false, 126};
}

std::string NarrowPathText(const std::filesystem::path& path) { return path.string(); }

std::optional<std::wstring> ReadLocalAppData() {
  const char* value = std::getenv("LOCALAPPDATA");
  if (!value) return std::nullopt;
  std::wstring wide = std::filesystem::path(value).wstring();
  if (wide.size() >= 260) return std::nullopt;
  return wide;
}

CefMainArgs ProcessMainArgs() { return CefMainArgs(0, nullptr); }

uint32_t HeldKeyModifiers() { return 0; }

}  // namespace qor::client
