#pragma once
// Steam's library list (steamapps/libraryfolders.vdf) as far as the launcher needs it.

#include <string>
#include <string_view>
#include <vector>

namespace qor::launcher {

// Every "path" value in file order, UTF-8, with the file's doubled backslashes made single.
// Repeats are kept.
std::vector<std::string> LibraryFolderPaths(std::string_view content);

// Each pair of backslashes becomes one, scanning from the left without overlaps.
std::string UnescapeVdfBackslashes(std::string_view value);

}  // namespace qor::launcher
