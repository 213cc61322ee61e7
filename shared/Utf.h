#pragma once
// UTF-8 inside, UTF-16 only at Windows calls.

#include <string>
#include <string_view>

namespace qor {

std::wstring Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::wstring_view text);

// The one to four bytes of a code point; the caller has ruled out surrogates and values past 0x10FFFF.
void AppendUtf8(std::string& out, char32_t codePoint);

}  // namespace qor
