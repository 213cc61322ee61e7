#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "launcher/LauncherSettings.h"
#include "shared/Settings.h"
#include "tests/support/TempFolder.h"

namespace qor::launcher {
namespace {

// Every index up to the count is read, a missing key skipped like an empty one: a favourite after a gap
// survives the next save.
TEST(LauncherSettingsFavorites, MissingAndEmptyKeysAreSkippedUpToTheCount) {
  test::TempFolder folder;
  const std::wstring ini = (folder.path() / "qor.ini").wstring();
  WriteIniString(ini, "launcher", "favorites", "5");
  WriteIniString(ini, "launcher", "favorite0", "a");
  WriteIniString(ini, "launcher", "favorite1", "");  // present but empty
  WriteIniString(ini, "launcher", "favorite2", "c");
  WriteIniString(ini, "launcher", "favorite4", "after a gap");
  WriteIniString(ini, "launcher", "favorite5", "above the count");
  const std::vector<std::string> expected = {"a", "c", "after a gap"};
  EXPECT_EQ(LoadSettings(ini).favorites, expected);
  SaveSettings(ini, LoadSettings(ini));
  EXPECT_EQ(ReadIniString(ini, "launcher", "favorites", ""), "3");
  EXPECT_EQ(LoadSettings(ini).favorites, expected);

  // A count no file could mean is capped; below the cap every key that exists is found, the ones the save
  // left behind among them.
  WriteIniString(ini, "launcher", "favorites", "4000000000");
  WriteIniString(ini, "launcher", "favorite700", "far");
  EXPECT_EQ(LoadSettings(ini).favorites,
            (std::vector<std::string>{"a", "c", "after a gap", "after a gap", "above the count", "far"}));

  // The count still bounds what is read: favorite1 holds "c" since the save.
  WriteIniString(ini, "launcher", "favorites", "2");
  EXPECT_EQ(LoadSettings(ini).favorites, (std::vector<std::string>{"a", "c"}));
}

// A favourite edited into the file by hand with a control byte cannot be written back; the count must not
// cover its key, or the favourite that key held before comes back once the player removes it.
TEST(LauncherSettingsFavorites, AFavouriteTheFileCannotHoldIsLeftOutOfTheCount) {
  test::TempFolder folder;
  const auto path = folder.path() / "qor.ini";
  const std::wstring ini = path.wstring();
  std::ofstream(path, std::ios::binary) << "[launcher]\r\nfavorites=2\r\nfavorite0=removed\r\nfavorite1=x\x01y\r\n";
  LauncherSettings settings = LoadSettings(ini);
  ASSERT_EQ(settings.favorites, (std::vector<std::string>{"removed", "x\x01y"}));
  std::erase(settings.favorites, "removed");
  SaveSettings(ini, settings);
  EXPECT_EQ(LoadSettings(ini).favorites, std::vector<std::string>{});
}

}  // namespace
}  // namespace qor::launcher
