#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "client/game/packs/PackMountHooks.h"
#include "platform/hook/HookEngine.h"
#include "shared/ModuleDirectory.h"
#include "tests/support/OwnProcess.h"
#include "tests/support/TempFolder.h"

namespace qor::client {
namespace {

namespace fs = std::filesystem;

std::string ReadThrough(HANDLE file) {
  if (file == INVALID_HANDLE_VALUE) return "<no file>";
  char buffer[256];
  DWORD n = 0;
  ReadFile(file, buffer, sizeof buffer, &n, nullptr);
  CloseHandle(file);
  return std::string(buffer, n);
}

std::vector<std::wstring> ListW(const std::wstring& search) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(search.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return {L"<error " + std::to_wstring(GetLastError()) + L">"};
  do names.push_back(data.cFileName);
  while (FindNextFileW(find, &data));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
  EXPECT_TRUE(FindClose(find));
  return names;
}

// The game's file functions, hooked for real: the hooks stay, so each case has a process of its own.
TEST(PackMountHooks, TheGameReadsAndListsPacksThroughItsDlcsFolder) {
  QOR_IN_OWN_PROCESS();
  ASSERT_EQ(hook::InitializeHooks(), hook::HookStatus::Ok);
  test::TempFolder packs;
  fs::create_directories(packs.path() / "My Pack-2" / "data");
  std::ofstream(packs.path() / "My Pack-2" / "data" / "file.txt", std::ios::binary) << "pack bytes";
  fs::create_directories(packs.path() / "Kept" / "sds");
  std::ofstream(packs.path() / "Kept" / "content", std::ios::binary) << "the server's own";
  std::ofstream(packs.path() / "loose.txt") << "files beside the packs are no packs";

  const fs::path exeFolder = GetModuleDirectory(nullptr);
  const fs::path dlcs = exeFolder / "dlcs";
  fs::create_directories(dlcs / "cnt_real");  // a package of the game's own
  struct Cleanup {
    fs::path path;
    ~Cleanup() {
      std::error_code ec;
      fs::remove_all(path, ec);
    }
  } cleanup{dlcs};

  EXPECT_EQ(MountContentPacks(packs.path().wstring()), 2);
  EXPECT_TRUE(fs::exists(packs.path() / "My Pack-2" / "content"));
  std::ifstream kept(packs.path() / "Kept" / "content", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "the server's own");

  const std::wstring inside = (dlcs / L"cnt_qor_my_pack_2" / L"data" / L"file.txt").wstring();
  auto open = [](const std::wstring& path) {
    return ReadThrough(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  };
  EXPECT_EQ(open(inside), "pack bytes");
  std::wstring slashes = inside;
  std::replace(slashes.begin(), slashes.end(), L'\\', L'/');
  EXPECT_EQ(open(slashes), "pack bytes");
  EXPECT_EQ(open((dlcs / L"CNT_QOR_MY_PACK_2" / L"x" / L".." / L"data" / L"file.txt").wstring()), "pack bytes");
  const std::string ansi(inside.begin(), inside.end());
  EXPECT_EQ(ReadThrough(CreateFileA(ansi.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr)),
            "pack bytes");
  EXPECT_NE(GetFileAttributesW((dlcs / L"cnt_qor_my_pack_2").c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
  EXPECT_EQ(GetFileAttributesW((dlcs / L"cnt_qor_none" / L"x").c_str()), INVALID_FILE_ATTRIBUTES);

  // Real entries first, then the virtual folders in mount order.
  EXPECT_EQ(ListW((dlcs / L"cnt_*").wstring()),
            (std::vector<std::wstring>{L"cnt_real", L"cnt_qor_kept", L"cnt_qor_my_pack_2"}));
  EXPECT_EQ(ListW((dlcs / L"cnt_qor_kept").wstring()), (std::vector<std::wstring>{L"cnt_qor_kept"}));
  // As the platform lists real names: "*.*" is every name, a trailing dot a name without one.
  const std::vector<std::wstring> all = ListW((dlcs / L"*.*").wstring());
  ASSERT_GE(all.size(), 3u);
  EXPECT_NE(std::find(all.begin(), all.end(), L"cnt_real"), all.end());
  EXPECT_EQ(std::vector<std::wstring>(all.end() - 2, all.end()),
            (std::vector<std::wstring>{L"cnt_qor_kept", L"cnt_qor_my_pack_2"}));
  EXPECT_EQ(ListW((dlcs / L"cnt_qor_kept.").wstring()), (std::vector<std::wstring>{L"cnt_qor_kept"}));
  // The pattern folds like the path: the game may ask in any case.
  EXPECT_EQ(ListW((dlcs / L"CNT_QOR_K*").wstring()), (std::vector<std::wstring>{L"cnt_qor_kept"}));
  EXPECT_EQ(ListW((dlcs / L"zzz*").wstring()), (std::vector<std::wstring>{L"<error 2>"}));
  EXPECT_EQ(ListW((dlcs / L"cnt_qor_my_pack_2" / L"data" / L"*.txt").wstring()),
            (std::vector<std::wstring>{L"file.txt"}));

  WIN32_FIND_DATAA narrow;
  const std::string search = (dlcs / "cnt_qor_k*").string();
  HANDLE find = FindFirstFileA(search.c_str(), &narrow);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  EXPECT_STREQ(narrow.cFileName, "cnt_qor_kept");
  EXPECT_FALSE(FindNextFileA(find, &narrow));
  EXPECT_TRUE(FindClose(find));

  // Paths elsewhere are left as they are.
  EXPECT_TRUE(RedirectPackPath((exeFolder / L"other.txt").wstring()).empty());
}

// Nothing to mount leaves the game's file functions as they are: not one byte of them is rewritten.
TEST(PackMountHooks, NoPacksMountNothingAndHookNothing) {
  QOR_IN_OWN_PROCESS();
  ASSERT_EQ(hook::InitializeHooks(), hook::HookStatus::Ok);
  const auto* createFile =
      reinterpret_cast<const uint8_t*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "CreateFileW"));
  ASSERT_NE(createFile, nullptr);
  const std::vector<uint8_t> before(createFile, createFile + 16);
  test::TempFolder packs;
  std::ofstream(packs.path() / "loose.txt") << "a file is no pack";
  for (const std::wstring& folder : {std::wstring(), std::wstring(L"C:\\no\\such\\folder"),
                                     (packs.path() / "loose.txt").wstring(), packs.path().wstring()}) {
    EXPECT_EQ(MountContentPacks(folder), 0);
  }
  EXPECT_EQ(std::vector<uint8_t>(createFile, createFile + 16), before);
}

}  // namespace
}  // namespace qor::client
