#pragma once
// UTF-8 inside, UTF-16 only at Windows calls.

#include <string>
#include <string_view>

namespace qor {

std::wstring Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::wstring_view text);

}  // namespace qor
