#pragma once
// Name and path rules of the content-pack folders; pure text checks.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace qor::launcher {

// Host bytes other than ASCII letters, digits, '-' and '.' become '_'; then '_' and the port. A name that
// Windows would open as a device (IsDeviceName) gets a '_' in front.
std::string ServerFolderName(std::string_view host, uint16_t port);

// One element of a path from a server or a manifest: not "." or "..", no character below 0x20, no trailing
// dot or blank, and no device name (IsDeviceName).
bool IsSafePathElement(std::wstring_view element);

// Not empty, no drive or device prefix, no leading separator, no ':' (which would name a drive or a
// stream) and every element safe; '/' and '\' both separate.
bool IsSafeRelativePath(std::wstring_view path);

// Two paths with the same identity name one file on Windows: case (of every script) and separators do
// not count.
std::wstring PathIdentity(std::wstring_view path);

// The system's upper-case mapping over the whole text.
std::wstring UpperCaseWide(std::wstring_view text);

// A pack name is one safe folder name: no separator, no '.', and none of the characters Windows refuses
// in names.
bool IsSafePackName(std::string_view name);

// Whether `path`, once normalised, lies below `folder`.
bool IsInsideFolder(const std::filesystem::path& folder, const std::filesystem::path& path);

}  // namespace qor::launcher
