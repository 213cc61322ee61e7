#pragma once
// One key of the settings file qor.ini through the system's profile functions.

#include <string>
#include <string_view>

#include "shared/LauncherClientContract.h"

namespace qor {

// An empty or missing value gives the caller's default; values come back cut to 1023 characters.
std::string ReadIniString(const std::wstring& file, std::string_view section, std::string_view key,
                          std::string_view defaultValue);

// Creates file, section and key as needed; failures are silent. A section, key or value holding a control
// byte is not written (and logged). Only the launcher writes.
void WriteIniString(const std::wstring& file, std::string_view section, std::string_view key, std::string_view value);

inline std::string ReadIniString(const std::wstring& file, SettingsKey key, std::string_view defaultValue) {
  return ReadIniString(file, key.section, key.name, defaultValue);
}
inline void WriteIniString(const std::wstring& file, SettingsKey key, std::string_view value) {
  WriteIniString(file, key.section, key.name, value);
}

}  // namespace qor
