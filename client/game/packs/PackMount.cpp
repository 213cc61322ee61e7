#include "client/game/packs/PackMount.h"

#include <algorithm>
#include <system_error>

namespace qor::client {

std::wstring VirtualPackName(std::wstring_view folderName) {
  std::wstring name = L"cnt_qor_";
  for (wchar_t c : ToLowerWide(folderName)) name.push_back(IsLetterOrDigitWide(c) || c == L'_' ? c : L'_');
  return name;
}

bool WildcardMatch(std::wstring_view pattern, std::wstring_view name) {
  size_t p = 0, n = 0, star = std::wstring_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == L'?' || pattern[p] == name[n])) {
      ++p, ++n;
    } else if (p < pattern.size() && pattern[p] == L'*') {
      star = p++;
      resume = n;
    } else if (star != std::wstring_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  // As the platform matches names: a '.' also matches the end of the name, so "*.*" and "name." find names
  // without a dot.
  while (p < pattern.size() && (pattern[p] == L'*' || pattern[p] == L'.')) ++p;
  return p == pattern.size();
}

std::optional<std::wstring> PatternUnderRoot(std::wstring_view fullPath, std::wstring_view virtualRoot) {
  const std::wstring lower = ToLowerWide(fullPath);
  const size_t slash = lower.rfind(L'\\');
  if (slash == std::wstring::npos || std::wstring_view(lower).substr(0, slash) != virtualRoot) return std::nullopt;
  return lower.substr(slash + 1);
}

std::wstring RedirectFullPath(std::wstring_view fullPath, std::wstring_view virtualRoot,
                              const std::vector<PackMount>& mounts) {
  if (mounts.empty()) return {};
  const std::wstring lower = ToLowerWide(fullPath);
  if (lower.size() <= virtualRoot.size() || !lower.starts_with(virtualRoot) || lower[virtualRoot.size()] != L'\\') {
    return {};
  }
  const size_t start = virtualRoot.size() + 1;
  const size_t end = lower.find(L'\\', start);
  const std::wstring_view element =
      std::wstring_view(lower).substr(start, end == std::wstring::npos ? end : end - start);
  for (const PackMount& mount : mounts) {
    if (mount.virtualName != element) continue;
    std::wstring target = mount.packFolder.wstring();
    if (end != std::wstring::npos) target += fullPath.substr(end);
    return target;
  }
  return {};
}

std::vector<PackMount> CollectPackMounts(const std::filesystem::path& packsFolder, std::error_code* error) {
  std::vector<std::filesystem::path> folders;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(packsFolder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code type;
    if (it->is_directory(type)) folders.push_back(it->path());
  }
  if (error != nullptr) *error = ec;
  std::sort(folders.begin(), folders.end());
  std::vector<PackMount> mounts;
  for (const auto& folder : folders) mounts.push_back({VirtualPackName(folder.filename().wstring()), folder});
  return mounts;
}

}  // namespace qor::client
