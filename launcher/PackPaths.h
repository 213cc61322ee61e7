#pragma once
// Name and path rules of the content-pack folders; pure text checks.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace qor::launcher {

// Host bytes other than ASCII letters, digits, '-' and '.' become '_'; then '_' and the port.
std::string ServerFolderName(std::string_view host, uint16_t port);

// Not empty, no drive or device prefix, no leading separator, no "." or ".." element and no ':'
// (which would name a drive or a stream); '/' and '\' both separate.
bool IsSafeRelativePath(std::wstring_view path);

// A pack name is one folder name: not empty, no separator, no '.', none of the characters
// Windows refuses in names, and not a device name.
bool IsSafePackName(std::string_view name);

// Whether `path`, once normalised, lies below `folder`.
bool IsInsideFolder(const std::filesystem::path& folder, const std::filesystem::path& path);

}  // namespace qor::launcher
