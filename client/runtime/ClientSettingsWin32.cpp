#include "client/runtime/ClientSettings.h"
#include "shared/LauncherClientContract.h"
#include "shared/Settings.h"

namespace qor::client {

ClientSettings ReadClientSettings(const std::wstring& settingsFile) {
  ClientSettings settings;
  settings.playerName = ReadIniString(settingsFile, kPlayerNameKey, "Player");
  settings.language = ReadIniString(settingsFile, kLanguageKey, "en");
  settings.serverHost = ReadIniString(settingsFile, kServerHostKey, "");
  settings.port = ParseClientPort(ReadIniString(settingsFile, kServerPortKey, "27015"));
  return settings;
}

}  // namespace qor::client
