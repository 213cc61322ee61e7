#include "launcher/GameDetection.h"

#include <windows.h>

#include <fstream>
#include <iterator>

#include "launcher/LaunchGame.h"
#include "launcher/SteamLibraryFile.h"
#include "shared/Utf.h"

namespace qor::launcher {

std::vector<std::wstring> SteamLibraryFolders(const std::wstring& registryKey) {
  wchar_t root[MAX_PATH] = {};
  DWORD size = sizeof(root);
  if (RegGetValueW(HKEY_CURRENT_USER, registryKey.c_str(), L"SteamPath", RRF_RT_REG_SZ, nullptr, root, &size) !=
      ERROR_SUCCESS) {
    return {};
  }
  std::vector<std::wstring> folders{root};
  std::ifstream file(std::filesystem::path(root) / L"steamapps" / L"libraryfolders.vdf", std::ios::binary);
  const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  for (const std::string& path : LibraryFolderPaths(content)) {
    folders.push_back(Utf8ToWide(path));
  }
  return folders;
}

std::optional<std::filesystem::path> FindGameInSteam(uint8_t edition, const std::wstring& registryKey) {
  const wchar_t* gameFolder = edition == 2 ? L"Mafia II Definitive Edition" : L"Mafia II";
  for (const std::wstring& library : SteamLibraryFolders(registryKey)) {
    const std::filesystem::path candidate =
        GameExePath(edition, (std::filesystem::path(library) / L"steamapps" / L"common" / gameFolder).wstring());
    std::error_code error;
    if (std::filesystem::exists(candidate, error)) {
      return candidate;
    }
  }
  return std::nullopt;
}

}  // namespace qor::launcher
