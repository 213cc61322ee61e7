#pragma once
// What the launcher, the client library and the page program must agree on. A change here is a change of both
// sides at once: a new protocol version is this one number.

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "shared/IntegerText.h"

namespace qor {

// The game-server protocol; the content-pack server's list request carries the same number.
inline constexpr uint32_t kProtocolVersion = 35;

// The library the launcher loads into the game, next to the launcher, and the extension of the copy that the game
// actually loads (so that a running game never locks the library itself).
inline std::wstring ClientLibraryIn(const std::wstring& folder) { return folder + L"\\qor_client_de.dll"; }
inline constexpr std::wstring_view kRunCopyExtension = L".running.dll";
inline constexpr std::wstring_view kRunCopySymbolsExtension = L".running.pdb";

// The settings file in the launcher's folder: the launcher writes it, the client only reads it.
inline std::wstring SettingsFileIn(const std::wstring& folder) { return folder + L"\\qor.ini"; }

struct SettingsKey {
  std::string_view section;
  std::string_view name;
};

// The keys the launcher writes for the client.
inline constexpr SettingsKey kPlayerNameKey{"player", "name"};
inline constexpr SettingsKey kLanguageKey{"player", "language"};
inline constexpr SettingsKey kServerHostKey{"server", "host"};
inline constexpr SettingsKey kServerPortKey{"server", "port"};
inline constexpr SettingsKey kPackFolderKey{"dlc", "dir"};
inline constexpr SettingsKey kWorldStartKey{"world", "start"};
inline constexpr SettingsKey kWorldAutostartKey{"world", "autostart"};

// What a key the player never set stands for, on both sides.
inline constexpr std::string_view kDefaultPlayerName = "Player";
inline constexpr std::string_view kDefaultLanguage = "en";
inline constexpr uint16_t kDefaultServerPort = 27015;

// The server port's value as both sides read it, so that packs come from the server the game joins: decimal text
// as the system's strtol reads it with a 32-bit long (leading blanks and a sign allowed, stops at the first
// non-digit, no digits gives 0, out of range saturates), then its low 16 bits.
inline uint16_t ParsePortSetting(std::string_view text) {
  const int64_t value =
      ParseLeadingInteger(text, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
  return static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xFFFFu);
}

// The event the launcher creates for the game it starts and the client sets once its start-up is done:
// "Local\qor_ready_{}" with the game's process id in decimal.
inline std::wstring ReadyEventName(uint32_t processId) { return L"Local\\qor_ready_" + std::to_wstring(processId); }

// The process message a page's qor.emit sends from the page program to the client library.
inline constexpr char kPageEventMessage[] = "qor.emit";

}  // namespace qor
