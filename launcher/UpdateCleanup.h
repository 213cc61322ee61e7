#pragma once
// What an update could not delete at once is finished on the next starts of the launcher.

#include <filesystem>
#include <vector>

namespace qor::launcher {

std::filesystem::path PendingOldPath(const std::filesystem::path& launcherFolder);

// Appends each path's UTF-8 form and a line feed to the pending list.
void AppendPendingOld(const std::filesystem::path& launcherFolder, const std::vector<std::filesystem::path>& paths);

// Only ".old" paths are ever removed; reports nothing.
void CleanupAfterUpdate(const std::filesystem::path& launcherFolder, bool firstPass);

}  // namespace qor::launcher
