#include <windows.h>

#include <fmt/format.h>

#include "shared/Log.h"
#include "shared/PathText.h"
#include "shared/Settings.h"
#include "shared/Utf.h"

namespace qor {
namespace {

// The profile writer keeps a new file in the ANSI code page, which turns a Cyrillic player name
// into question marks; a file that starts with a UTF-16 byte order mark is kept in UTF-16.
void CreateUnicodeFileIfMissing(const std::wstring& file) {
  HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return;
  const unsigned char bom[2] = {0xFF, 0xFE};
  DWORD written = 0;
  WriteFile(handle, bom, sizeof bom, &written, nullptr);
  CloseHandle(handle);
}

// A name as the log may show it: a control byte of it would start a line of its own there.
std::string Shown(std::string_view text) {
  std::string shown;
  for (char c : text) {
    if (HasControlByte(std::string_view(&c, 1))) {
      shown += fmt::format("\\x{:02x}", static_cast<unsigned char>(c));
    } else {
      shown.push_back(c);
    }
  }
  return shown;
}

}  // namespace

// Kept apart from the reader so that the client library, which only reads, links no writer.
void WriteIniString(const std::wstring& file, std::string_view section, std::string_view key, std::string_view value) {
  // A line break ends the line in the file, and what follows it becomes a key of its own: an address
  // from the master list could set where the launcher updates itself from.
  if (HasControlByte(section) || HasControlByte(key) || HasControlByte(value)) {
    LogFormat("[settings] [{}] {} not written: it holds a control byte", Shown(section), Shown(key));
    return;
  }
  CreateUnicodeFileIfMissing(file);
  WritePrivateProfileStringW(Utf8ToWide(section).c_str(), Utf8ToWide(key).c_str(), Utf8ToWide(value).c_str(),
                             file.c_str());
}

}  // namespace qor
