#include "shared/Log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <deque>
#include <mutex>

#include "shared/LogFile.h"

namespace qor {
namespace {

struct LogState {
  std::mutex lock;
  std::FILE* file = nullptr;
  std::deque<std::string> recent;
};

LogState& State() {
  static LogState state;
  return state;
}

std::tm LocalTime(std::time_t seconds) {
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &seconds);
#else
  localtime_r(&seconds, &local);
#endif
  return local;
}

}  // namespace

std::string FormatLogLine(int hour, int minute, int second, int millisecond, std::string_view message) {
  std::string line;
  line.reserve(message.size() + 27);
  fmt::format_to(std::back_inserter(line), "{:02}:{:02}:{:02}.{:03} ", hour, minute, second, millisecond);
  line.append(message);
  line.push_back('\n');
  return line;
}

void Log(std::string_view message) {
  const auto now = std::chrono::system_clock::now();
  const auto since_epoch = now.time_since_epoch();
  const auto millisecond =
      static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count() % 1000);
  const std::tm local = LocalTime(std::chrono::system_clock::to_time_t(now));
  const std::string line = FormatLogLine(local.tm_hour, local.tm_min, local.tm_sec, millisecond, message);

  LogState& state = State();
  std::lock_guard guard(state.lock);
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
  if (state.file != nullptr) {
    std::fwrite(line.data(), 1, line.size(), state.file);
    std::fflush(state.file);
  }
  state.recent.emplace_back(line.data(), line.size() - 1);
  if (state.recent.size() > kLogRingSize) state.recent.pop_front();
}

void OpenLogFile(const std::filesystem::path& path) {
  LogState& state = State();
  std::lock_guard guard(state.lock);
  if (state.file != nullptr) return;
  state.file = OpenSharedLogFile(path);
}

std::vector<std::string> GetRecentLogLines(size_t count) {
  LogState& state = State();
  std::lock_guard guard(state.lock);
  const size_t n = std::min(count, state.recent.size());
  return {state.recent.end() - static_cast<std::ptrdiff_t>(n), state.recent.end()};
}

}  // namespace qor
