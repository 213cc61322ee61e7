#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "shared/PathText.h"

namespace qor {
namespace {

TEST(PathText, ParentFolder) {
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"C:\\Games\\qor\\qor_launcher.exe", L"C:\\Games\\qor"},
      {L"C:\\Games\\qor\\\\lib.dll", L"C:\\Games\\qor"},
      {L"C:/Games/qor/lib.dll", L"C:/Games/qor"},
      {L"C:\\qor_launcher.exe", L"C:\\"},
      {L"C:qor.exe", L"C:"},
      {L"\\\\server\\share\\qor.exe", L"\\\\server\\share\\"},
      {L"qor.exe", L""},
      {L"", L""},
  };
  for (const auto& [path, parent] : cases) EXPECT_EQ(ParentFolder(path), parent);
}

TEST(PathText, DeviceNames) {
  using namespace std::literals;
  const std::pair<std::wstring_view, bool> cases[] = {
      {L"CON", true},
      {L"con.", true},
      {L"con.example.com", true},
      {L"aux.gameserver.net", true},
      {L"nul", true},
      {L"Nul.sds", true},
      {L"prn  ", true},
      {L"prn .txt", true},
      {L"con..", true},
      {L"Com1", true},
      {L"lpt9.x", true},
      {L"COM0", true},
      {L"conin$", true},
      {L"CONOUT$.log", true},
      {L"com\u00B9", true},
      {L"LPT\u00B3.a", true},
      {L"console", false},
      {L"con_1", false},
      {L"_con.example.com", false},
      {L"com10", false},
      {L"lpt", false},
      {L"COM", false},
      {L"nul_27015", false},
      {L"", false},
      {L".con", false},
      {L"conx.txt", false},
      {L"com\u00B4", false},
      {L"nul\0x.dds"sv, true},  // what a Windows call reads of it
      {L"con\0"sv, true},
      {L"x\0nul"sv, false},
  };
  for (const auto& [name, device] : cases) {
    EXPECT_EQ(IsDeviceName(name), device) << testing::PrintToString(std::wstring(name));
  }
  // Narrow text reads each byte as a character: the Latin-1 superscript too.
  EXPECT_TRUE(IsDeviceName(std::string_view("aux.gameserver.net")));
  EXPECT_TRUE(IsDeviceName(std::string_view("COM\xB2")));
  EXPECT_FALSE(IsDeviceName(std::string_view("console")));
}

TEST(PathText, ControlBytes) {
  using namespace std::literals;
  const std::pair<std::string_view, bool> cases[] = {
      {"10.0.0.5:27015", false}, {"Вито", false}, {"a\rb", true},  {"a\nb", true}, {"a\0b"sv, true}, {"\x01", true},
      {"a\x1f", true},           {"a\tb", true},  {"a\x7f", true}, {"~ !", false},
  };
  for (const auto& [text, control] : cases)
    EXPECT_EQ(HasControlByte(text), control) << testing::PrintToString(std::string(text));
  EXPECT_EQ(WithoutControlBytes("Vi\r\nto\x7f\t!"), "Vito!");
}

}  // namespace
}  // namespace qor
