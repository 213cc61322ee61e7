#include "launcher/PackPaths.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace qor::launcher {
namespace {

bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

}  // namespace

std::string ServerFolderName(std::string_view host, uint16_t port) {
  std::string name;
  name.reserve(host.size() + 6);
  for (char c : host) {
    const auto byte = static_cast<unsigned char>(c);
    const bool kept = (byte < 0x80 && std::isalnum(byte)) || c == '-' || c == '.';
    name.push_back(kept ? c : '_');
  }
  return name + "_" + std::to_string(port);
}

bool IsSafeRelativePath(std::wstring_view path) {
  if (path.empty() || IsSeparator(path[0])) return false;
  if (path.find(L':') != std::wstring_view::npos) return false;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    const std::wstring_view element = path.substr(start, end - start);
    if (element == L"." || element == L"..") return false;
    start = end + 1;
  }
  return true;
}

bool IsSafePackName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || std::string_view("/\\.<>:\"|?*").find(c) != std::string_view::npos) return false;
  }
  std::string upper(name);
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  static constexpr std::array<std::string_view, 4> kDevices = {"CON", "PRN", "AUX", "NUL"};
  if (std::find(kDevices.begin(), kDevices.end(), upper) != kDevices.end()) return false;
  if (upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) && upper[3] >= '0' &&
      upper[3] <= '9') {
    return false;
  }
  return true;
}

bool IsInsideFolder(const std::filesystem::path& folder, const std::filesystem::path& path) {
  auto base = folder.lexically_normal();
  if (!base.has_filename()) base = base.parent_path();  // a trailing separator
  const auto full = path.lexically_normal();
  auto b = base.begin(), f = full.begin();
  for (; b != base.end(); ++b, ++f) {
    if (f == full.end() || *b != *f) return false;
  }
  return f != full.end() && !f->empty();
}

}  // namespace qor::launcher
