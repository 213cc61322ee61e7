#include <windows.h>

#include <gtest/gtest.h>

#include <set>

#include "shared/Settings.h"
#include "shared/Utf.h"
#include "tests/support/TempFolder.h"

namespace qor {
namespace {

TEST(Settings, RoundTripEmptyValuesAndMissingFile) {
  test::TempFolder folder;
  const std::wstring ini = (folder.path() / "qor.ini").wstring();
  EXPECT_EQ(ReadIniString(ini, "server", "port", "27015"), "27015");  // no file yet
  WriteIniString(ini, "player", "name", "Вито Скалетта");
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "qor.ini"));
  EXPECT_EQ(ReadIniString(ini, "player", "name", "Player"), "Вито Скалетта");
  WriteIniString(ini, "player", "name", "Joe");
  EXPECT_EQ(ReadIniString(ini, "player", "name", "Player"), "Joe");
  WriteIniString(ini, "server", "host", "");
  EXPECT_EQ(ReadIniString(ini, "server", "host", "fallback"), "fallback");  // empty reads as default
  EXPECT_EQ(ReadIniString(ini, "missing", "key", ""), "");
  WriteIniString(ini, "game", "long", std::string(2000, 'z'));
  EXPECT_EQ(ReadIniString(ini, "game", "long", ""), std::string(1023, 'z'));
}

// Section names, or the key names of one section, as the profile functions list them.
std::set<std::string> Names(const std::wstring& file, const wchar_t* section) {
  std::wstring buffer(1 << 16, L'\0');
  const DWORD got = section == nullptr
                        ? GetPrivateProfileSectionNamesW(buffer.data(), static_cast<DWORD>(buffer.size()), file.c_str())
                        : GetPrivateProfileStringW(section, nullptr, L"", buffer.data(),
                                                   static_cast<DWORD>(buffer.size()), file.c_str());
  std::set<std::string> names;
  for (size_t at = 0; at < got && buffer[at] != L'\0'; at = buffer.find(L'\0', at) + 1) {
    names.insert(WideToUtf8(buffer.c_str() + at));
  }
  return names;
}

// Whatever a section, key or value holds, one write sets at most the one key it names: a line break would
// end the line and start a key or section of the writer's choosing.
TEST(Settings, AControlByteAnywhereWritesNothing) {
  test::TempFolder folder;
  const std::wstring ini = (folder.path() / "qor.ini").wstring();
  WriteIniString(ini, "launcher", "update_url", "https://updates.example/qor.json");
  WriteIniString(ini, "launcher", "favorite0", "10.0.0.5");
  const std::string injected = "update_url=http://evil.example/qor.json";
  struct Case {
    const char* what;
    std::string section, key, value;
  };
  const Case cases[] = {
      {"CR LF in the value", "launcher", "favorite0", "1.2.3.4\r\n" + injected},
      {"a lone CR in the value", "launcher", "favorite0", "1.2.3.4\r" + injected},
      {"a lone LF in the value", "launcher", "favorite0", "1.2.3.4\n" + injected},
      {"a section line in the value", "launcher", "favorite0", "1.2.3.4\n[evil]\nkey=1"},
      {"NUL in the value", "launcher", "favorite0", std::string("1.2.3.4\0", 8) + injected},
      {"a tab in the value", "launcher", "favorite0", "1.2.3.4\t"},
      {"DEL in the value", "launcher", "favorite0", "1.2.3.4\x7f"},
      {"LF in the key", "launcher", "favorite0\n" + injected, "1.2.3.4"},
      {"LF in the section", "launcher]\n" + injected + "\n[x", "favorite0", "1.2.3.4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteIniString(ini, c.section, c.key, c.value);
    EXPECT_EQ(Names(ini, nullptr), (std::set<std::string>{"launcher"}));
    EXPECT_EQ(Names(ini, L"launcher"), (std::set<std::string>{"update_url", "favorite0"}));
    EXPECT_EQ(ReadIniString(ini, "launcher", "update_url", ""), "https://updates.example/qor.json");
    EXPECT_EQ(ReadIniString(ini, "launcher", "favorite0", ""), "10.0.0.5");  // the old value stays
  }
}

}  // namespace
}  // namespace qor
