#pragma once
// What an update could not delete at once is finished on the next starts of the launcher.

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

namespace qor::launcher {

std::filesystem::path PendingOldPath(const std::filesystem::path& launcherFolder);

// Appends each path's UTF-8 form and a line feed to the pending list.
void AppendPendingOld(const std::filesystem::path& launcherFolder, const std::vector<std::filesystem::path>& paths);

// Only ".old" paths are ever removed; reports nothing.
void CleanupAfterUpdate(const std::filesystem::path& launcherFolder, bool firstPass);

inline constexpr std::chrono::milliseconds kSecondCleanupDelay{5000};
// Starts a thread; empty means std::thread.
using StartCleanupThread = std::function<std::thread(std::function<void()>)>;

// The second pass after a self-update, on a detached thread once `delay` has passed and the old launcher has
// had time to exit. A thread that cannot start is logged and leaves the pending list to a later start: false.
bool StartSecondCleanup(const std::filesystem::path& launcherFolder,
                        std::chrono::milliseconds delay = kSecondCleanupDelay,
                        const StartCleanupThread& startThread = {});

}  // namespace qor::launcher
