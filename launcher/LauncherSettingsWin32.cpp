#include <windows.h>

#include <fmt/format.h>

#include <algorithm>
#include <cwctype>
#include <set>

#include "launcher/LauncherSettings.h"
#include "shared/LauncherClientContract.h"
#include "shared/PathText.h"
#include "shared/Settings.h"
#include "shared/Utf.h"

namespace qor::launcher {
namespace {

// A file written by hand or by a hostile tool may claim billions; no player keeps more than this.
constexpr int64_t kMaxFavorites = 1000;

std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return text;
}

// The key names of one section, lower-cased as the profile functions compare them; read once.
std::set<std::wstring> SectionKeys(const std::wstring& file, const wchar_t* section) {
  std::vector<wchar_t> buffer(4096);
  for (;;) {
    const DWORD size = static_cast<DWORD>(buffer.size());
    const DWORD got = GetPrivateProfileStringW(section, nullptr, L"", buffer.data(), size, file.c_str());
    if (got + 2 < size || buffer.size() >= (1u << 24)) break;
    buffer.resize(buffer.size() * 4);
  }
  std::set<std::wstring> keys;
  for (const wchar_t* key = buffer.data(); *key != L'\0'; key += wcslen(key) + 1) keys.insert(Lower(key));
  return keys;
}

}  // namespace

std::wstring Utf8ToPath(std::string_view text) { return Utf8ToWide(text); }

std::string PathToUtf8(std::wstring_view path) { return WideToUtf8(path); }

LauncherSettings LoadSettings(const std::wstring& file) {
  LauncherSettings s;
  s.nick = ReadIniString(file, kPlayerNameKey, kDefaultPlayerName);
  s.language = ReadIniString(file, kLanguageKey, kDefaultLanguage);
  s.edition = ReadIniString(file, "launcher", "edition", "de") == "classic" ? kEditionClassic : kEditionDefinitive;
  const std::string gamePath = ReadIniString(file, "game", "path", "");
  s.dePath = ReadIniString(file, "launcher", "de_path", gamePath);
  s.classicPath = ReadIniString(file, "launcher", "classic_path", "");
  s.lastAddress = ReadIniString(file, "launcher", "last_address", "");
  const int64_t count = std::min(ParseDecimal(ReadIniString(file, "launcher", "favorites", "0")), kMaxFavorites);
  const std::set<std::wstring> keys = count > 0 ? SectionKeys(file, L"launcher") : std::set<std::wstring>();
  for (int64_t i = 0; i < count; ++i) {
    if (!keys.contains(L"favorite" + std::to_wstring(i))) continue;  // a missing key is skipped like an empty one
    std::string favorite = ReadIniString(file, "launcher", fmt::format("favorite{}", i), "");
    if (!favorite.empty()) s.favorites.push_back(std::move(favorite));
  }
  return s;
}

void SaveSettings(const std::wstring& file, const LauncherSettings& s) {
  WriteIniString(file, kPlayerNameKey, s.nick);
  WriteIniString(file, kLanguageKey, s.language);
  WriteIniString(file, "launcher", "edition", s.edition == kEditionClassic ? "classic" : "de");
  WriteIniString(file, "launcher", "de_path", s.dePath);
  WriteIniString(file, "launcher", "classic_path", s.classicPath);
  WriteIniString(file, "game", "path", s.dePath);
  WriteIniString(file, kWorldStartKey, "freeroam");
  WriteIniString(file, kWorldAutostartKey, "1");
  WriteIniString(file, "launcher", "last_address", s.lastAddress);
  // A favourite the file cannot hold (a hand-edited one with a control byte) is left out of the count:
  // its key would keep an older favourite, and that one would come back in its place.
  std::vector<const std::string*> kept;
  for (const std::string& favorite : s.favorites) {
    if (!HasControlByte(favorite)) kept.push_back(&favorite);
  }
  WriteIniString(file, "launcher", "favorites", std::to_string(kept.size()));
  for (size_t i = 0; i < kept.size(); ++i) {
    WriteIniString(file, "launcher", fmt::format("favorite{}", i), *kept[i]);
  }
}

void SaveServerTarget(const std::wstring& file, std::string_view host, uint16_t port) {
  WriteIniString(file, kServerHostKey, host);
  WriteIniString(file, kServerPortKey, std::to_string(port));
}

}  // namespace qor::launcher
