#include "client/runtime/ClientSettings.h"
#include "shared/LauncherClientContract.h"
#include "shared/Settings.h"

namespace qor::client {

ClientSettings ReadClientSettings(const std::wstring& settingsFile) {
  ClientSettings settings;
  settings.playerName = ReadIniString(settingsFile, kPlayerNameKey, kDefaultPlayerName);
  settings.language = ReadIniString(settingsFile, kLanguageKey, kDefaultLanguage);
  settings.serverHost = ReadIniString(settingsFile, kServerHostKey, "");
  settings.port = ParsePortSetting(ReadIniString(settingsFile, kServerPortKey, std::to_string(kDefaultServerPort)));
  return settings;
}

}  // namespace qor::client
