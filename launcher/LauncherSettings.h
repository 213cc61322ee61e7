#pragma once
// The launcher's view of qor.ini: its own record and the server target written before each start.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/HostPort.h"

namespace qor::launcher {

inline constexpr uint8_t kEditionClassic = 1;
inline constexpr uint8_t kEditionDefinitive = 2;

struct LauncherSettings {
  std::string nick = "Player";
  std::string language = "en";
  uint8_t edition = kEditionDefinitive;
  std::string dePath;       // UTF-8, empty when unknown
  std::string classicPath;  // UTF-8, empty when unknown
  std::vector<std::string> favorites;
  std::string lastAddress;
};

LauncherSettings LoadSettings(const std::wstring& settingsFile);

// Also rewrites [world] start and autostart; favourites above the new count stay in the file, unread.
void SaveSettings(const std::wstring& settingsFile, const LauncherSettings& settings);

void SaveServerTarget(const std::wstring& settingsFile, std::string_view host, uint16_t port);

std::wstring Utf8ToPath(std::string_view text);
std::string PathToUtf8(std::wstring_view path);

}  // namespace qor::launcher
