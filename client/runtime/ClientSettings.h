#pragma once
// What the client reads from qor.ini once, in its init thread.

#include <cstdint>
#include <string>
#include <string_view>

namespace qor::client {

struct ClientSettings {
  std::string playerName = "Player";
  std::string serverHost;  // empty: single player
  uint16_t port = 27015;
  std::string language = "en";
};

// Decimal text as the system's strtol reads it with a 32-bit long (leading blanks and a sign allowed, stops at
// the first non-digit, no digits gives 0, out of range saturates), then its low 16 bits.
uint16_t ParseClientPort(std::string_view text);

// A missing or unreadable file gives every default.
ClientSettings ReadClientSettings(const std::wstring& settingsFile);

}  // namespace qor::client
