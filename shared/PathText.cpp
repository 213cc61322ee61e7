#include "shared/PathText.h"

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

}  // namespace

std::wstring ParentFolder(std::wstring_view path) {
  const size_t root = RootLength(path);
  size_t end = path.size();
  while (end > root && !IsSeparator(path[end - 1])) --end;  // drop the last element
  while (end > root && IsSeparator(path[end - 1])) --end;   // and the separators before it
  return std::wstring(path.substr(0, end));
}

}  // namespace qor
