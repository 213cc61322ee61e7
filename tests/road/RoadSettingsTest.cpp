#include <windows.h>

#include <gtest/gtest.h>

#include "client/runtime/ClientSettings.h"
#include "launcher/LaunchGame.h"
#include "launcher/LauncherSettings.h"
#include "shared/Settings.h"
#include "tests/support/TempFolder.h"

namespace qor {
namespace {

using launcher::LauncherSettings;

std::wstring IniIn(const test::TempFolder& folder) { return (folder.path() / "qor.ini").wstring(); }

TEST(LauncherSettingsFile, MissingFileGivesDefaults) {
  test::TempFolder folder;
  const LauncherSettings s = launcher::LoadSettings(IniIn(folder));
  EXPECT_EQ(s.nick, "Player");
  EXPECT_EQ(s.language, "en");
  EXPECT_EQ(s.edition, launcher::kEditionDefinitive);
  EXPECT_EQ(s.dePath, "");
  EXPECT_EQ(s.classicPath, "");
  EXPECT_TRUE(s.favorites.empty());
  EXPECT_EQ(s.lastAddress, "");
}

TEST(LauncherSettingsFile, RoundTripOfEveryField) {
  test::TempFolder folder;
  const std::wstring ini = IniIn(folder);
  LauncherSettings s;
  s.nick = "Вито";
  s.language = "ru";
  s.edition = launcher::kEditionClassic;
  s.dePath = "C:\\Games\\Mafia II DE\\pc\\Mafia II Definitive Edition.exe";
  s.classicPath = "D:\\Старые\\pc\\mafia2.exe";
  s.favorites = {"10.0.0.5", "play.example.org:27016"};
  s.lastAddress = "10.0.0.5:27015";
  launcher::SaveSettings(ini, s);
  const LauncherSettings back = launcher::LoadSettings(ini);
  EXPECT_EQ(back.nick, s.nick);
  EXPECT_EQ(back.language, s.language);
  EXPECT_EQ(back.edition, s.edition);
  EXPECT_EQ(back.dePath, s.dePath);
  EXPECT_EQ(back.classicPath, s.classicPath);
  EXPECT_EQ(back.favorites, s.favorites);
  EXPECT_EQ(back.lastAddress, s.lastAddress);
  EXPECT_EQ(ReadIniString(ini, "game", "path", ""), s.dePath);

  // Fewer favourites later: the old keys stay but are not read.
  s.favorites = {"only"};
  s.edition = launcher::kEditionDefinitive;
  launcher::SaveSettings(ini, s);
  EXPECT_EQ(ReadIniString(ini, "launcher", "favorite1", ""), "play.example.org:27016");
  EXPECT_EQ(launcher::LoadSettings(ini).favorites, std::vector<std::string>{"only"});
  EXPECT_EQ(ReadIniString(ini, "launcher", "edition", ""), "de");
}

TEST(LauncherSettingsFile, ReadsHandWrittenValues) {
  test::TempFolder folder;
  const std::wstring ini = IniIn(folder);
  WriteIniString(ini, "launcher", "favorites", "2");
  WriteIniString(ini, "launcher", "favorite0", "a");
  WriteIniString(ini, "launcher", "favorite2", "c");
  WriteIniString(ini, "game", "path", "C:\\from\\game\\path.exe");
  WriteIniString(ini, "launcher", "edition", "Classic");  // only exactly "classic" is the Classic edition
  LauncherSettings s = launcher::LoadSettings(ini);
  EXPECT_EQ(s.favorites, std::vector<std::string>{"a"});
  EXPECT_EQ(s.dePath, "C:\\from\\game\\path.exe");
  EXPECT_EQ(s.edition, launcher::kEditionDefinitive);

  WriteIniString(ini, "launcher", "de_path", "C:\\own.exe");
  WriteIniString(ini, "launcher", "favorites", "many");
  WriteIniString(ini, "launcher", "edition", "classic");
  s = launcher::LoadSettings(ini);
  EXPECT_EQ(s.dePath, "C:\\own.exe");
  EXPECT_TRUE(s.favorites.empty());
  EXPECT_EQ(s.edition, launcher::kEditionClassic);
}

TEST(LauncherSettingsFile, SaveRewritesTheWorldStartAndWritesTheServerTarget) {
  test::TempFolder folder;
  const std::wstring ini = IniIn(folder);
  WriteIniString(ini, "world", "start", "menu");
  WriteIniString(ini, "world", "autostart", "0");
  launcher::SaveSettings(ini, LauncherSettings{});
  EXPECT_EQ(ReadIniString(ini, "world", "start", ""), "freeroam");
  EXPECT_EQ(ReadIniString(ini, "world", "autostart", ""), "1");

  launcher::SaveServerTarget(ini, "10.0.0.5", 80);
  EXPECT_EQ(ReadIniString(ini, "server", "host", "x"), "10.0.0.5");
  EXPECT_EQ(ReadIniString(ini, "server", "port", ""), "80");
  const client::ClientSettings c = client::ReadClientSettings(ini);
  EXPECT_EQ(c.serverHost, "10.0.0.5");
  EXPECT_EQ(c.port, 80);
}

TEST(ClientSettingsFile, DefaultsAndConversions) {
  test::TempFolder folder;
  const std::wstring ini = IniIn(folder);
  client::ClientSettings c = client::ReadClientSettings(ini);  // no file
  EXPECT_EQ(c.playerName, "Player");
  EXPECT_EQ(c.serverHost, "");
  EXPECT_EQ(c.port, 27015);
  EXPECT_EQ(c.language, "en");

  WriteIniString(ini, "player", "name", "Joe");
  WriteIniString(ini, "player", "language", "de");
  WriteIniString(ini, "server", "host", "play.example.org");
  WriteIniString(ini, "server", "port", "70000");
  c = client::ReadClientSettings(ini);
  EXPECT_EQ(c.playerName, "Joe");
  EXPECT_EQ(c.language, "de");
  EXPECT_EQ(c.serverHost, "play.example.org");
  EXPECT_EQ(c.port, 4464);
}

TEST(Utf8Paths, RoundTrip) {
  const std::string text = "C:\\Игры\\Mafia II\\pc";
  const std::wstring path = launcher::Utf8ToPath(text);
  EXPECT_EQ(path, L"C:\\\u0418\u0433\u0440\u044b\\Mafia II\\pc");
  EXPECT_EQ(launcher::PathToUtf8(path), text);
}

TEST(SystemErrorText, CodeAndEnglishMessageWithoutLineBreak) {
  SetLastError(ERROR_ACCESS_DENIED);
  const std::string text = launcher::SystemErrorText();
  ASSERT_GT(text.size(), std::string("error 5: ").size()) << text;
  EXPECT_EQ(text.rfind("error 5: ", 0), 0u) << text;
  EXPECT_NE(text.back(), '\n');
  EXPECT_NE(text.back(), '\r');

  SetLastError(0x2000ABCD);  // a customer code: the system has no message for it
  EXPECT_EQ(launcher::SystemErrorText(), "error 536914893");
}

TEST(GameExePath, EditionPicksTheExecutable) {
  EXPECT_EQ(launcher::GameExePath(launcher::kEditionDefinitive, L"C:\\Games\\Mafia II"),
            L"C:\\Games\\Mafia II\\pc\\Mafia II Definitive Edition.exe");
  EXPECT_EQ(launcher::GameExePath(launcher::kEditionClassic, L"C:\\Games\\Mafia II"),
            L"C:\\Games\\Mafia II\\pc\\mafia2.exe");
}

TEST(RemoteLoad, TheModuleListNamesTheLibraryWhateverItsCaseAndSeparators) {
  EXPECT_TRUE(
      launcher::SameModulePath(L"Z:\\tmp\\Run\\QOR_client_de.running.dll", L"z:/tmp/run/qor_client_de.running.dll"));
  EXPECT_FALSE(
      launcher::SameModulePath(L"Z:\\tmp\\run\\qor_client_de.dll", L"Z:\\tmp\\run\\qor_client_de.running.dll"));
}

}  // namespace
}  // namespace qor
