#include <gtest/gtest.h>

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

}  // namespace
}  // namespace qor::launcher
