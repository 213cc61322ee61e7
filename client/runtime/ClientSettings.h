#pragma once
// What the client reads from qor.ini once, in its init thread.

#include <cstdint>
#include <string>
#include <string_view>

#include "shared/LauncherClientContract.h"

namespace qor::client {

struct ClientSettings {
  std::string playerName{kDefaultPlayerName};
  std::string serverHost;  // empty: single player
  uint16_t port = kDefaultServerPort;
  std::string language{kDefaultLanguage};
};

// A missing or unreadable file gives every default.
ClientSettings ReadClientSettings(const std::wstring& settingsFile);

}  // namespace qor::client
