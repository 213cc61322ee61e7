#include "launcher/GameDetection.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "tests/support/TempFolder.h"

namespace qor::launcher {
namespace {

namespace fs = std::filesystem;

// A registry key of this test's own under the real current-user root, removed afterwards.
class GameDetectionTest : public testing::Test {
 protected:
  void SetUp() override {
    key_ = L"Software\\qor_tests\\" + std::to_wstring(GetCurrentProcessId()) + L"\\Valve\\Steam";
  }
  void TearDown() override {
    RegDeleteTreeW(HKEY_CURRENT_USER, (L"Software\\qor_tests\\" + std::to_wstring(GetCurrentProcessId())).c_str());
  }
  // Stored as Steam does, with forward slashes.
  void SetSteamPath(const fs::path& root) {
    std::wstring value = root.wstring();
    std::replace(value.begin(), value.end(), L'\\', L'/');
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, key_.c_str(), L"SteamPath", REG_SZ, value.c_str(),
                              static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
  }
  void WriteLibraryFile(const fs::path& root, const std::string& content) {
    fs::create_directories(root / "steamapps");
    std::ofstream(root / "steamapps" / "libraryfolders.vdf", std::ios::binary) << content;
  }
  // The file's form of a path: every backslash doubled.
  static std::string Escaped(const fs::path& path) {
    std::string text;
    for (char c : path.string()) {
      text += c;
      if (c == '\\') text += '\\';
    }
    return text;
  }
  static fs::path Install(const fs::path& library, const wchar_t* gameFolder, const wchar_t* exe) {
    const fs::path pc = library / L"steamapps" / L"common" / gameFolder / L"pc";
    fs::create_directories(pc);
    std::ofstream(pc / exe) << "game";
    return pc / exe;
  }
  std::wstring key_;
  qor::test::TempFolder folder_;
};

TEST_F(GameDetectionTest, NothingWithoutTheRegistryValue) {
  const fs::path root = folder_.path() / "Steam";
  WriteLibraryFile(root, "\"path\" \"" + Escaped(root) + "\"");
  Install(root, L"Mafia II Definitive Edition", L"Mafia II Definitive Edition.exe");
  EXPECT_TRUE(SteamLibraryFolders(key_).empty());
  EXPECT_FALSE(FindGameInSteam(2, key_).has_value());

  // Only a string value counts.
  const DWORD number = 1;
  RegSetKeyValueW(HKEY_CURRENT_USER, key_.c_str(), L"SteamPath", REG_DWORD, &number, sizeof(number));
  EXPECT_TRUE(SteamLibraryFolders(key_).empty());
}

TEST_F(GameDetectionTest, LibrariesFromTheFileWithTheGameInTheSecond) {
  const fs::path root = folder_.path() / "Steam";
  const fs::path first = folder_.path() / "SteamLibrary";
  const fs::path second = folder_.path() / "Games" / "Steam";
  SetSteamPath(root);
  WriteLibraryFile(root, "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"" + Escaped(root) +
                             "\"\n\t}\n\t\"1\"\n\t{\n\t\t\"path\"\t\t\"" + Escaped(first) +
                             "\"\n\t}\n\t\"2\"\n\t{\n\t\t\"path\"\n\t\t\"" + Escaped(second) + "\"\n\t}\n}\n");
  // The game folder in the first library lacks its executable and is passed over.
  fs::create_directories(first / "steamapps" / "common" / "Mafia II Definitive Edition" / "pc");
  const fs::path game = Install(second, L"Mafia II Definitive Edition", L"Mafia II Definitive Edition.exe");

  std::wstring rootAsStored = root.wstring();
  std::replace(rootAsStored.begin(), rootAsStored.end(), L'\\', L'/');
  const std::vector<std::wstring> expected{rootAsStored, root.wstring(), first.wstring(), second.wstring()};
  EXPECT_EQ(SteamLibraryFolders(key_), expected);
  const std::optional<fs::path> found = FindGameInSteam(2, key_);
  ASSERT_TRUE(found.has_value());
  EXPECT_TRUE(fs::equivalent(*found, game));
  EXPECT_EQ(found->filename(), L"Mafia II Definitive Edition.exe");
  EXPECT_FALSE(FindGameInSteam(1, key_).has_value());  // the Classic edition is not installed
}

TEST_F(GameDetectionTest, TheRootIsTriedFirstAndEachEditionHasItsOwnFolder) {
  const fs::path root = folder_.path() / "Steam";
  const fs::path other = folder_.path() / "Other";
  SetSteamPath(root);
  WriteLibraryFile(root, "\"path\" \"" + Escaped(other) + "\"");
  const fs::path inRoot = Install(root, L"Mafia II Definitive Edition", L"Mafia II Definitive Edition.exe");
  Install(other, L"Mafia II Definitive Edition", L"Mafia II Definitive Edition.exe");
  const fs::path classic = Install(other, L"Mafia II", L"mafia2.exe");

  std::optional<fs::path> found = FindGameInSteam(2, key_);
  ASSERT_TRUE(found.has_value());
  EXPECT_TRUE(fs::equivalent(*found, inRoot));
  found = FindGameInSteam(1, key_);
  ASSERT_TRUE(found.has_value());
  EXPECT_TRUE(fs::equivalent(*found, classic));
}

TEST_F(GameDetectionTest, WithoutALibraryFileOnlyTheRootIsSearched) {
  const fs::path root = folder_.path() / "Steam";
  SetSteamPath(root);
  EXPECT_EQ(SteamLibraryFolders(key_).size(), 1u);
  EXPECT_FALSE(FindGameInSteam(2, key_).has_value());
}

}  // namespace
}  // namespace qor::launcher
