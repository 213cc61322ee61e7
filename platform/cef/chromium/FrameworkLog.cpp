#include "platform/cef/chromium/FrameworkLog.h"

#include <fstream>
#include <mutex>

namespace cef_chromium {
namespace {

struct LogFile {
  std::mutex mutex;
  std::filesystem::path path;
};

// Never destroyed: the runtime's threads may log after main.
LogFile& File() {
  static LogFile* file = new LogFile();
  return *file;
}

}  // namespace

void SetFrameworkLog(const std::filesystem::path& file) {
  std::lock_guard lock(File().mutex);
  File().path = file;
}

void FrameworkLog(const std::string& line) {
  std::lock_guard lock(File().mutex);
  if (File().path.empty()) return;
  std::ofstream out(File().path, std::ios::binary | std::ios::app);
  out << line << '\n';
}

}  // namespace cef_chromium
