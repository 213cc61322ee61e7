#include "launcher/PackPaths.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace qor::launcher {
namespace {

bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

wchar_t Upper(wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c; }

// Windows opens these devices whatever extension follows and whatever blanks precede it ("nul.txt", "COM1 .log").
bool IsDeviceName(std::wstring_view element) {
  std::wstring stem;
  for (wchar_t c : element.substr(0, element.find(L'.'))) stem.push_back(Upper(c));
  while (!stem.empty() && stem.back() == L' ') stem.pop_back();
  static constexpr std::array<std::wstring_view, 6> kDevices = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
  if (std::find(kDevices.begin(), kDevices.end(), stem) != kDevices.end()) return true;
  // The superscripts one to three count as digits there too.
  const bool digit = (stem.size() == 4) && ((stem[3] >= L'0' && stem[3] <= L'9') || stem[3] == L'\u00B9' ||
                                            stem[3] == L'\u00B2' || stem[3] == L'\u00B3');
  return digit && (stem.starts_with(L"COM") || stem.starts_with(L"LPT"));
}

}  // namespace

bool IsSafePathElement(std::wstring_view element) {
  if (element.empty() || element == L"." || element == L"..") return false;
  // Windows drops a trailing dot or blank, so the file would never be found under its listed name.
  if (element.back() == L'.' || element.back() == L' ') return false;
  return !IsDeviceName(element);
}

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
