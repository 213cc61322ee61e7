#include <windows.h>

#include "shared/Settings.h"
#include "shared/Utf.h"

namespace qor {

std::string ReadIniString(const std::wstring& file, std::string_view section, std::string_view key,
                          std::string_view defaultValue) {
  wchar_t buffer[1024];
  const DWORD n = GetPrivateProfileStringW(Utf8ToWide(section).c_str(), Utf8ToWide(key).c_str(), L"", buffer,
                                           static_cast<DWORD>(std::size(buffer)), file.c_str());
  if (n == 0) return std::string(defaultValue);
  return WideToUtf8(std::wstring_view(buffer, n));
}

}  // namespace qor
