#include <gtest/gtest.h>

#include "launcher/PackPaths.h"

namespace qor::launcher {
namespace {

using namespace std::literals;

TEST(PackPaths, ServerFolderName) {
  const struct {
    const char* host;
    uint16_t port;
    const char* folder;
  } cases[] = {
      {"10.0.0.5", 27015, "10.0.0.5_27015"},
      {"my host:1", 80, "my_host_1_80"},
      {"h\xC3\xA9-x", 1, "h__-x_1"},
      {"play.example.com", 27015, "play.example.com_27015"},
      {"console.example.com", 1, "console.example.com_1"},
      {"nul", 27015, "nul_27015"},
      // A first label that is a device name would give a folder Windows opens as that device.
      {"con.", 27015, "_con._27015"},
      {"con.example.com", 27015, "_con.example.com_27015"},
      {"aux.gameserver.net", 7777, "_aux.gameserver.net_7777"},
      {"COM1.lan", 1, "_COM1.lan_1"},
  };
  for (const auto& c : cases) EXPECT_EQ(ServerFolderName(c.host, c.port), c.folder) << c.host;
}

TEST(PackPaths, RelativePathTable) {
  const std::pair<std::wstring_view, bool> cases[] = {
      {L"a.bin", true},
      {L"sub/b.txt", true},
      {L"sub\\deep\\c", true},
      {L"..a", true},
      {L"", false},
      {L"/x", false},
      {L"\\x", false},
      {L"C:\\x", false},
      {L"C:x", false},
      {L"a:b", false},
      {L"\\\\srv\\s\\x", false},
      {L"//srv/s/x", false},
      {L"..", false},
      {L".", false},
      {L"a/../b", false},
      {L"./a", false},
      {L"a\\..", false},
      {L"a/./b", false},
      // Devices with any extension or blanks before it, and names Windows would store without their tail.
      {L"CON", false},
      {L"sub/nul.txt", false},
      {L"Aux.tar.gz", false},
      {L"com0", false},
      {L"LPT9.x", false},
      {L"conin$", false},
      {L"CONOUT$.log", false},
      {L"prn .txt", false},
      {L"COM\u00B9", false},
      {L"lpt\u00B2.txt", false},
      {L"Com\u00B3", false},
      {L"a.", false},
      {L"sub./a", false},
      {L"a ", false},
      {L"sub /a", false},
      {L"console.txt", true},
      {L"com10", true},
      {L"lpt", true},
      {L"nul_x", true},
      {L".hidden", true},
      {L"a b", true},
      {L"a//b", true},
      // Windows stops reading a name at its NUL: this one opens the NUL device.
      {L"nul\0x.dds"sv, false},
      {L"sub/a\0.txt"sv, false},
      {L"a\nb", false},
      {L"sub\x01/a", false},
      {L"a\x1f", false},
      {L"a\tb", false},
  };
  for (const auto& [path, safe] : cases) {
    EXPECT_EQ(IsSafeRelativePath(path), safe) << testing::PrintToString(std::wstring(path));
  }
}

TEST(PackPaths, PackNameTable) {
  const std::pair<const char*, bool> cases[] = {
      {"cars", true},  {"Vito's cars", true}, {"con2", true},    {"", false},     {".", false},     {"..", false},
      {"a.b", false},  {"a/b", false},        {"a\\b", false},   {"C:", false},   {"D:", false},    {"a|b", false},
      {"a*", false},   {"a\"b", false},       {"CON", false},    {"nul", false},  {"Com1", false},  {"LPT9", false},
      {"a\tb", false}, {"com0", false},       {"CONIN$", false}, {"nul ", false}, {"cars ", false},
  };
  for (const auto& [name, safe] : cases) EXPECT_EQ(IsSafePackName(name), safe) << name;
}

TEST(PackPaths, IdentityIgnoresCaseAndSeparators) {
  EXPECT_EQ(PathIdentity(L"Sub\\A.bin"), PathIdentity(L"sub/a.BIN"));
  EXPECT_EQ(PathIdentity(L"a//b"), PathIdentity(L"A\\B"));
  EXPECT_NE(PathIdentity(L"a/b"), PathIdentity(L"ab"));
  // Windows folds letters beyond ASCII too: these name one file.
  EXPECT_EQ(PathIdentity(L"\u00C9T\u00C9.dll"), PathIdentity(L"\u00E9t\u00E9.dll"));
  EXPECT_EQ(PathIdentity(L"\u0416\u0443\u043A"), PathIdentity(L"\u0436\u0423\u041A"));
}

TEST(PackPaths, InsideFolder) {
  EXPECT_TRUE(IsInsideFolder("dlc/s", "dlc/s/p/a"));
  EXPECT_TRUE(IsInsideFolder("dlc/s/", "dlc/s/p"));
  EXPECT_FALSE(IsInsideFolder("dlc/s", "dlc/s"));
  EXPECT_FALSE(IsInsideFolder("dlc/s", "dlc/s/../t"));
  EXPECT_FALSE(IsInsideFolder("dlc/s", "dlc/st/a"));
}

}  // namespace
}  // namespace qor::launcher
