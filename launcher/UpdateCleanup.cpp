#include "launcher/UpdateCleanup.h"

#include <exception>
#include <fstream>
#include <string>
#include <system_error>
#include <utility>

#include "shared/Log.h"
#include "shared/NarrowPath.h"

namespace fs = std::filesystem;

namespace qor::launcher {

fs::path PendingOldPath(const fs::path& launcherFolder) { return launcherFolder / "update" / "pending-old.txt"; }

void AppendPendingOld(const fs::path& launcherFolder, const std::vector<fs::path>& paths) {
  if (paths.empty()) return;
  std::error_code ec;
  fs::create_directories(PendingOldPath(launcherFolder).parent_path(), ec);
  std::ofstream out(PendingOldPath(launcherFolder), std::ios::binary | std::ios::app);
  for (const fs::path& path : paths) out << Utf8FromPath(path) << '\n';
}

void CleanupAfterUpdate(const fs::path& launcherFolder, bool firstPass) {
  std::error_code ec;
  const fs::path update = launcherFolder / "update";
  if (firstPass) fs::remove_all(update / "stage", ec);
  const fs::path list = PendingOldPath(launcherFolder);
  const bool listed = fs::exists(list, ec);
  if (ec || !listed) return;

  std::vector<fs::path> kept;
  {
    std::ifstream in(list, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
      const fs::path path = PathFromUtf8(line);
      if (path.extension() != ".old" || !fs::exists(path, ec)) continue;
      if (!fs::remove(path, ec) || ec) kept.push_back(path);
    }
  }
  if (!kept.empty()) {
    // The new list is written whole beside the old one and then moved over it, so no moment of a crash or
    // a full disk loses a path still to delete.
    fs::path fresh = list;
    fresh += ".new";
    bool written = false;
    {
      std::ofstream out(fresh, std::ios::binary | std::ios::trunc);
      for (const fs::path& path : kept) out << Utf8FromPath(path) << '\n';
      out.flush();
      written = out.good();
    }
    if (written) fs::rename(fresh, list, ec);
    if (!written || ec) fs::remove(fresh, ec);
    return;
  }
  fs::remove(list, ec);
  if (firstPass && fs::is_empty(update, ec) && !ec) {
    fs::remove(update, ec);
  }
}

bool StartSecondCleanup(const fs::path& launcherFolder, std::chrono::milliseconds delay,
                        const StartCleanupThread& startThread) {
  std::function<void()> body = [launcherFolder, delay] {
    std::this_thread::sleep_for(delay);
    CleanupAfterUpdate(launcherFolder, false);
  };
  try {
    std::thread thread = startThread ? startThread(std::move(body)) : std::thread(std::move(body));
    thread.detach();
  } catch (const std::exception& e) {
    // Not std::terminate for a pass that the next start makes anyway.
    LogFormat("[launcher] the cleanup after the update waits for the next start: {}", e.what());
    return false;
  }
  return true;
}

}  // namespace qor::launcher
