#include "launcher/PackPaths.h"

#include <algorithm>
#include <cstdint>

#include "shared/AsciiText.h"
#include "shared/PathText.h"

namespace qor::launcher {
namespace {

bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

}  // namespace

bool IsSafePathElement(std::wstring_view element) {
  if (element.empty() || element == L"." || element == L"..") return false;
  // Windows stops at a NUL ("nul\0x.dds" opens the NUL device) and refuses the other control characters.
  if (std::any_of(element.begin(), element.end(), [](wchar_t c) { return static_cast<uint32_t>(c) < 0x20; }))
    return false;
  // Windows drops a trailing dot or blank, so the file would never be found under its listed name.
  if (element.back() == L'.' || element.back() == L' ') return false;
  return !IsDeviceName(element);
}

std::string ServerFolderName(std::string_view host, uint16_t port) {
  std::string name;
  name.reserve(host.size() + 6);
  for (char c : host) {
    const bool kept = IsAsciiLetterOrDigit(c) || c == '-' || c == '.';
    name.push_back(kept ? c : '_');
  }
  name += "_" + std::to_string(port);
  // "con.example.com" would name the device CON. No host of only kept bytes gives a folder beginning with '_',
  // so the folders of ordinary hosts keep their names and none of them is this one.
  if (IsDeviceName(name)) name.insert(0, "_");
  return name;
}

bool IsSafeRelativePath(std::wstring_view path) {
  if (path.empty() || IsSeparator(path[0])) return false;
  if (path.find(L':') != std::wstring_view::npos) return false;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    const std::wstring_view element = path.substr(start, end - start);
    // An empty element ("a//b") is only a doubled separator.
    if (!element.empty() && !IsSafePathElement(element)) return false;
    start = end + 1;
  }
  return true;
}

std::wstring PathIdentity(std::wstring_view path) {
  std::wstring key;
  key.reserve(path.size());
  for (size_t i = 0; i < path.size(); ++i) {
    const wchar_t c = path[i];
    if (IsSeparator(c)) {
      if (!key.empty() && key.back() == L'/') continue;
      key.push_back(L'/');
    } else {
      key.push_back(c);
    }
  }
  return UpperCaseWide(key);
}

bool IsSafePackName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || std::string_view("/\\.<>:\"|?*").find(c) != std::string_view::npos) return false;
  }
  std::wstring wide;  // every rule here is about ASCII, so bytes can stand for characters
  for (char c : name) wide.push_back(static_cast<unsigned char>(c));
  return IsSafePathElement(wide);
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
