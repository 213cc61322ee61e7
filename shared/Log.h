#pragma once
// The one log of each program: standard output, the log file and a ring of recent lines.

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

namespace qor {

inline constexpr size_t kLogRingSize = 1000;

void Log(std::string_view message);

// Format strings are fixed literals; text from outside is always an argument.
template <typename... Args>
void LogFormat(fmt::format_string<Args...> format, Args&&... args) {
  Log(fmt::format(format, std::forward<Args>(args)...));
}

// Truncates the file; other processes may read, write and delete it while it is open.
// A second call changes nothing.
void OpenLogFile(const std::filesystem::path& path);

// The newest lines of the ring, oldest first, at most `count`.
std::vector<std::string> GetRecentLogLines(size_t count = kLogRingSize);

// The line as written: "HH:MM:SS.mmm message\n".
std::string FormatLogLine(int hour, int minute, int second, int millisecond, std::string_view message);

}  // namespace qor
