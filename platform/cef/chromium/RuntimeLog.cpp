#include "platform/cef/chromium/RuntimeLog.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

namespace cef_chromium {
namespace {

std::mutex gLock;
std::FILE* gFile = nullptr;
cef_log_severity_t gSeverity = LOGSEVERITY_DEFAULT;

std::tm LocalTime(std::time_t now) {
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  return local;
}

bool Wanted(LogLevel level) {
  cef_log_severity_t line = level == LogLevel::Error ? LOGSEVERITY_ERROR : LOGSEVERITY_WARNING;
  cef_log_severity_t least = gSeverity == LOGSEVERITY_DEFAULT ? LOGSEVERITY_INFO : gSeverity;
  return least != LOGSEVERITY_DISABLE && line >= least;
}

}  // namespace

void OpenRuntimeLog(const CefString& file, cef_log_severity_t severity) {
  std::lock_guard lock(gLock);
  gSeverity = severity;
  if (gFile || file.empty() || severity == LOGSEVERITY_DISABLE) return;
#ifdef _WIN32
  gFile = _wfopen(file.ToWString().c_str(), L"ab");
#else
  gFile = std::fopen(file.ToString().c_str(), "ab");
#endif
}

void RuntimeLog(LogLevel level, std::string_view text) {
  auto now = std::chrono::system_clock::now();
  auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm t = LocalTime(std::chrono::system_clock::to_time_t(now));
  // The framework's own line shape: [MMDD/HHMMSS.mmm:SEVERITY:source] text
  char head[64];
  std::snprintf(head, sizeof head, "[%02d%02d/%02d%02d%02d.%03d:%s:devtools] ", t.tm_mon + 1, t.tm_mday, t.tm_hour,
                t.tm_min, t.tm_sec, static_cast<int>(millis), level == LogLevel::Error ? "ERROR" : "WARNING");
  std::string line = head;
  line.append(text);
  line.push_back('\n');
  std::lock_guard lock(gLock);
  if (!Wanted(level)) return;
  std::FILE* out = gFile ? gFile : stderr;
  std::fwrite(line.data(), 1, line.size(), out);
  std::fflush(out);
}

}  // namespace cef_chromium
