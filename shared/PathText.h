#pragma once
// Path text rules shared by both programs; no file-system access.

#include <string>
#include <string_view>

namespace qor {

// The path without its last element and the separators before it; the root is kept.
// Both '\' and '/' separate.
std::wstring ParentFolder(std::wstring_view path);

}  // namespace qor
