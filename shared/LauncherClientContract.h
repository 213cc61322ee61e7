#pragma once
// What the launcher, the client library and the page program must agree on. A change here is a change of both
// sides at once: a new protocol version is this one number.

#include <cstdint>
#include <string>
#include <string_view>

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

// The event the launcher creates for the game it starts and the client sets once its start-up is done:
// "Local\qor_ready_{}" with the game's process id in decimal.
inline std::wstring ReadyEventName(uint32_t processId) { return L"Local\\qor_ready_" + std::to_wstring(processId); }

// The process message a page's qor.emit sends from the page program to the client library.
inline constexpr char kPageEventMessage[] = "qor.emit";

}  // namespace qor
