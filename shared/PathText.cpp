#include "shared/PathText.h"

#include <algorithm>
#include <array>

namespace qor {
namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Length of the root: "C:\", "\\server\share\", "\" or nothing.
size_t RootLength(std::wstring_view path) {
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    size_t i = 2;
    for (int part = 0; part < 2 && i < path.size(); ++part) {
      while (i < path.size() && !IsSeparator(path[i])) ++i;
      if (i < path.size()) ++i;
    }
    return i;
  }
  if (path.size() >= 2 && path[1] == L':') return (path.size() >= 3 && IsSeparator(path[2])) ? 3 : 2;
  if (!path.empty() && IsSeparator(path[0])) return 1;
  return 0;
}

bool IsControlByte(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

wchar_t UpperAscii(wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c; }

}  // namespace

std::wstring ParentFolder(std::wstring_view path) {
  const size_t root = RootLength(path);
  size_t end = path.size();
  while (end > root && !IsSeparator(path[end - 1])) --end;  // drop the last element
  while (end > root && IsSeparator(path[end - 1])) --end;   // and the separators before it
  return std::wstring(path.substr(0, end));
}

bool IsDeviceName(std::wstring_view element) {
  element = element.substr(0, element.find(L'\0'));  // where every Windows call stops reading
  std::wstring stem;
  for (wchar_t c : element.substr(0, element.find(L'.'))) stem.push_back(UpperAscii(c));
  while (!stem.empty() && stem.back() == L' ') stem.pop_back();
  static constexpr std::array<std::wstring_view, 6> kDevices = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
  if (std::find(kDevices.begin(), kDevices.end(), stem) != kDevices.end()) return true;
  // The superscripts one to three count as digits there too.
  const bool digit = (stem.size() == 4) && ((stem[3] >= L'0' && stem[3] <= L'9') || stem[3] == L'\u00B9' ||
                                            stem[3] == L'\u00B2' || stem[3] == L'\u00B3');
  return digit && (stem.starts_with(L"COM") || stem.starts_with(L"LPT"));
}

bool IsDeviceName(std::string_view element) {
  std::wstring wide;
  wide.reserve(element.size());
  for (char c : element) wide.push_back(static_cast<unsigned char>(c));
  return IsDeviceName(std::wstring_view(wide));
}

bool HasControlByte(std::string_view text) { return std::any_of(text.begin(), text.end(), IsControlByte); }

std::string WithoutControlBytes(std::string_view text) {
  std::string kept;
  kept.reserve(text.size());
  for (char c : text) {
    if (!IsControlByte(c)) kept.push_back(c);
  }
  return kept;
}

}  // namespace qor
