#include <gtest/gtest.h>

#include "launcher/PackPaths.h"

namespace qor::launcher {
namespace {

TEST(PackPaths, ServerFolderName) {
  EXPECT_EQ(ServerFolderName("10.0.0.5", 27015), "10.0.0.5_27015");
  EXPECT_EQ(ServerFolderName("my host:1", 80), "my_host_1_80");
  EXPECT_EQ(ServerFolderName("h\xC3\xA9-x", 1), "h__-x_1");
}

TEST(PackPaths, RelativePathTable) {
  const std::pair<const wchar_t*, bool> cases[] = {
      {L"a.bin", true},  {L"sub/b.txt", true}, {L"sub\\deep\\c", true},   {L"..a", true},
      {L"", false},      {L"/x", false},       {L"\\x", false},           {L"C:\\x", false},
      {L"C:x", false},   {L"a:b", false},      {L"\\\\srv\\s\\x", false}, {L"//srv/s/x", false},
      {L"..", false},    {L".", false},        {L"a/../b", false},        {L"./a", false},
      {L"a\\..", false}, {L"a/./b", false},
  };
  for (const auto& [path, safe] : cases) {
    EXPECT_EQ(IsSafeRelativePath(path), safe) << std::string(path, path + wcslen(path));
  }
}

TEST(PackPaths, PackNameTable) {
  const std::pair<const char*, bool> cases[] = {
      {"cars", true}, {"Vito's cars", true}, {"con2", true},  {"", false},     {".", false},
      {"..", false},  {"a.b", false},        {"a/b", false},  {"a\\b", false}, {"C:", false},
      {"D:", false},  {"a|b", false},        {"a*", false},   {"a\"b", false}, {"CON", false},
      {"nul", false}, {"Com1", false},       {"LPT9", false}, {"a\tb", false},
  };
  for (const auto& [name, safe] : cases) EXPECT_EQ(IsSafePackName(name), safe) << name;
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
