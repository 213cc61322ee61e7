#pragma once
// The runtime's own lines in the framework's log file (the settings' log_file), where the framework's browser
// process writes its own; they go to standard error while no file is named.

#include <string_view>

#include "include/internal/cef_string.h"
#include "include/internal/cef_types.h"

namespace cef_chromium {

enum class LogLevel { Warning, Error };

// Later lines are appended to the file, as the framework appends to an old log; lines below the severity are
// left out. A file that cannot be opened leaves standard error.
void OpenRuntimeLog(const CefString& file, cef_log_severity_t severity);
void RuntimeLog(LogLevel level, std::string_view text);

}  // namespace cef_chromium
