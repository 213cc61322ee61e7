#include "client/runtime/ClientSettings.h"
#include "shared/Settings.h"

namespace qor::client {

ClientSettings ReadClientSettings(const std::wstring& settingsFile) {
  ClientSettings settings;
  settings.playerName = ReadIniString(settingsFile, "player", "name", "Player");
  settings.language = ReadIniString(settingsFile, "player", "language", "en");
  settings.serverHost = ReadIniString(settingsFile, "server", "host", "");
  settings.port = ParseClientPort(ReadIniString(settingsFile, "server", "port", "27015"));
  return settings;
}

}  // namespace qor::client
