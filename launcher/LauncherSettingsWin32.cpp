#include <fmt/format.h>

#include "launcher/LauncherSettings.h"
#include "shared/Settings.h"
#include "shared/Utf.h"

namespace qor::launcher {

std::wstring Utf8ToPath(std::string_view text) { return Utf8ToWide(text); }

std::string PathToUtf8(std::wstring_view path) { return WideToUtf8(path); }

LauncherSettings LoadSettings(const std::wstring& file) {
  LauncherSettings s;
  s.nick = ReadIniString(file, "player", "name", "Player");
  s.language = ReadIniString(file, "player", "language", "en");
  s.edition = ReadIniString(file, "launcher", "edition", "de") == "classic" ? kEditionClassic : kEditionDefinitive;
  const std::string gamePath = ReadIniString(file, "game", "path", "");
  s.dePath = ReadIniString(file, "launcher", "de_path", gamePath);
  s.classicPath = ReadIniString(file, "launcher", "classic_path", "");
  s.lastAddress = ReadIniString(file, "launcher", "last_address", "");
  const int64_t count = ParseDecimal(ReadIniString(file, "launcher", "favorites", "0"));
  for (int64_t i = 0; i < count; ++i) {
    std::string favorite = ReadIniString(file, "launcher", fmt::format("favorite{}", i), "");
    if (!favorite.empty()) s.favorites.push_back(std::move(favorite));
  }
  return s;
}

void SaveSettings(const std::wstring& file, const LauncherSettings& s) {
  WriteIniString(file, "player", "name", s.nick);
  WriteIniString(file, "player", "language", s.language);
  WriteIniString(file, "launcher", "edition", s.edition == kEditionClassic ? "classic" : "de");
  WriteIniString(file, "launcher", "de_path", s.dePath);
  WriteIniString(file, "launcher", "classic_path", s.classicPath);
  WriteIniString(file, "game", "path", s.dePath);
  WriteIniString(file, "world", "start", "freeroam");
  WriteIniString(file, "world", "autostart", "1");
  WriteIniString(file, "launcher", "last_address", s.lastAddress);
  WriteIniString(file, "launcher", "favorites", std::to_string(s.favorites.size()));
  for (size_t i = 0; i < s.favorites.size(); ++i) {
    WriteIniString(file, "launcher", fmt::format("favorite{}", i), s.favorites[i]);
  }
}

void SaveServerTarget(const std::wstring& file, std::string_view host, uint16_t port) {
  WriteIniString(file, "server", "host", host);
  WriteIniString(file, "server", "port", std::to_string(port));
}

}  // namespace qor::launcher
