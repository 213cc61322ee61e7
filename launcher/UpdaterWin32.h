#pragma once
// The self-update on the launcher's WinHTTP client and its settings.

#include <filesystem>
#include <string>

#include "launcher/Updater.h"

namespace qor::launcher {

// Used when the settings name no update service.
inline constexpr const char* kDefaultUpdateUrl = "https://update.tarvex.net/files/qor-client.json";

// [launcher] update_url, or the built-in default.
std::string UpdateUrl(const std::wstring& settingsFile);

// One WinHTTP session per run with the user agent "qor-launcher"; the running executable's name.
UpdaterOptions WinHttpUpdaterOptions();

}  // namespace qor::launcher
