#include <gtest/gtest.h>

#include "launcher/LauncherSettings.h"
#include "launcher/ServerQueryEntries.h"  // with LauncherSettings.h: one port constant, one parser
#include "shared/Settings.h"
#include "tests/support/TempFolder.h"

namespace qor::launcher {
namespace {

TEST(LauncherSettingsFavorites, AHugeCountReadsOnlyTheKeysThatExist) {
  test::TempFolder folder;
  const std::wstring ini = (folder.path() / "qor.ini").wstring();
  WriteIniString(ini, "launcher", "favorites", "4000000000");
  WriteIniString(ini, "launcher", "favorite0", "a");
  WriteIniString(ini, "launcher", "favorite1", "");  // present but empty: skipped
  WriteIniString(ini, "launcher", "favorite2", "c");
  WriteIniString(ini, "launcher", "favorite4", "after a gap");
  EXPECT_EQ(LoadSettings(ini).favorites, (std::vector<std::string>{"a", "c"}));

  WriteIniString(ini, "launcher", "favorites", "2");
  EXPECT_EQ(LoadSettings(ini).favorites, std::vector<std::string>{"a"});
}

TEST(LauncherSettingsFavorites, FavouritesAndTheServerQueryReadAddressesAlike) {
  const std::vector<std::string> addresses = {" 10.0.0.5 ", "h:080", "h:80x", "h:0", ":27015", "h: +9"};
  const std::vector<QueryEntry> entries = MergeQueryEntries({}, addresses);
  for (size_t i = 0; i < addresses.size(); ++i) {
    std::string host = "unchanged";
    uint16_t port = 1;
    const bool ok = ParseHostPort(addresses[i], host, port);
    EXPECT_EQ(entries[i].info.status == kQueryInvalidAddress, !ok) << addresses[i];
    if (ok) {
      EXPECT_EQ(std::pair(entries[i].host, entries[i].port), std::pair(host, port)) << addresses[i];
    }
  }
  EXPECT_EQ(entries[0].port, kDefaultServerPort);
}

}  // namespace
}  // namespace qor::launcher
