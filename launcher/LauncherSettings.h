#pragma once
// The launcher's view of qor.ini: its own record, the server target written before each start, and the
// address parser of what the player types.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qor::launcher {

inline constexpr uint8_t kEditionClassic = 1;
inline constexpr uint8_t kEditionDefinitive = 2;
inline constexpr uint16_t kDefaultServerPort = 27015;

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

// "host" or "host:port" with blanks around; a refused text leaves host unchanged (port may read 27015).
bool ParseHostPort(std::string_view text, std::string& host, uint16_t& port);

// Decimal text read like strtol, but saturating far outside any port or count instead of wrapping.
int64_t ParseDecimal(std::string_view text);

std::wstring Utf8ToPath(std::string_view text);
std::string PathToUtf8(std::wstring_view path);

}  // namespace qor::launcher
