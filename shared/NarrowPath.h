#pragma once
// Folder names of packs go through the system's ANSI code page; listed paths are UTF-8.

#include <filesystem>
#include <string>
#include <string_view>

namespace qor {

std::filesystem::path PathFromAnsi(std::string_view text);
std::string AnsiFromPath(const std::filesystem::path& path);
std::filesystem::path PathFromUtf8(std::string_view text);
std::string Utf8FromPath(const std::filesystem::path& path);
// The path as wide text for the path rules, whatever bytes it holds: ill-formed ones become U+FFFD.
std::wstring WideFromPath(const std::filesystem::path& path);

}  // namespace qor
