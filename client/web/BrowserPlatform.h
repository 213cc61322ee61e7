#pragma once
// The few places where starting the framework and forwarding keys touch the operating system.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "include/internal/cef_types.h"

namespace qor::client {

struct LibraryLoad {
  bool ok = false;
  unsigned long error = 0;  // the system's error code when not ok
};

// Loads the framework's library file so that its own libraries are found in its folder. Where the runtime
// stands in for the framework, the library is linked in and only the file's presence is checked (a missing
// file gives the system's "module not found" code, 126).
LibraryLoad LoadFrameworkLibrary(const std::filesystem::path& file);

// The path as narrow text in the file-system code page.
std::string NarrowPathText(const std::filesystem::path& path);

// The variable "LOCALAPPDATA", or nullopt when it is missing or does not fit 260 wide characters.
std::optional<std::wstring> ReadLocalAppData();

// Main arguments of the browser process: the executable's module.
CefMainArgs ProcessMainArgs();

// The framework's shift, control and alt flags of the keys held now, and whether Caps Lock is on.
uint32_t HeldKeyModifiers();

}  // namespace qor::client
