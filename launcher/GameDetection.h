#pragma once
// Finds the game in the current user's Steam library folders; Steam itself is only read.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qor::launcher {

inline constexpr wchar_t kSteamRegistryKey[] = L"Software\\Valve\\Steam";

// The Steam root as stored (forward slashes), then each library of its libraryfolders.vdf.
// Empty without the registry value. `registryKey` is under the current user's root.
std::vector<std::wstring> SteamLibraryFolders(const std::wstring& registryKey = kSteamRegistryKey);

// The edition's executable in the first library folder that has it. Edition 2 is the Definitive Edition.
std::optional<std::filesystem::path> FindGameInSteam(uint8_t edition,
                                                     const std::wstring& registryKey = kSteamRegistryKey);

}  // namespace qor::launcher
