#pragma once
// The framework's log file, which its settings name: the runtime's own lines, each appended as it comes.

#include <filesystem>
#include <string>

namespace cef_chromium {

// Later lines go to this file; an empty path drops them.
void SetFrameworkLog(const std::filesystem::path& file);
void FrameworkLog(const std::string& line);

}  // namespace cef_chromium
