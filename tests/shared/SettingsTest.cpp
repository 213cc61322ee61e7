#include <gtest/gtest.h>

#include "shared/Settings.h"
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

}  // namespace
}  // namespace qor
