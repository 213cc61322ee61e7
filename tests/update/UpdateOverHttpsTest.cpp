#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <sstream>

#include "launcher/UpdaterWin32.h"
#include "shared/Settings.h"
#include "shared/Sha256.h"
#include "tests/peers/http_service/HttpServiceInfo.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

namespace qor::launcher {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;

std::string Hex(const std::string& bytes) { return Sha256Hex(*Sha256(bytes.data(), bytes.size())); }

TEST(UpdateOverHttps, FetchesStagesAndInstallsFromTheService) {
  const test::HttpService service = test::TestHttpService();
  test::TempFolder folder;
  WriteVersionFile(folder.path(), "1.0");
  std::ofstream(folder.path() / "tool.dll", std::ios::binary) << "old tool";
  const std::string tool = "new tool", library(200000, 'L');
  test::ServeFile("update-e2e/client/tool.dll", tool);
  test::ServeFile("update-e2e/client/bin/a b.dll", library);
  test::ServeFile("update-e2e/qor-client.json",
                  R"({"version": "1.1", "base": "client/", "files": [{"path": "tool.dll", "size": 8, "sha256": ")" +
                      Hex(tool) + R"("}, {"path": "bin/a b.dll", "size": 200000, "sha256": ")" + Hex(library) +
                      R"("}]})");

  Updater updater(folder.path(), service.Https("/update-e2e/qor-client.json"), WinHttpUpdaterOptions());
  updater.Start();
  UpdaterStatus status;
  for (int i = 0; i < 1000; ++i) {
    status = updater.Snapshot();
    if (status.state == UpdaterState::Updated || status.state == UpdaterState::Failed) break;
    Sleep(10);
  }
  ASSERT_EQ(status.state, UpdaterState::Updated) << status.errorCode << " " << status.detail;
  EXPECT_EQ(ReadFile(folder.path() / "tool.dll"), tool);
  EXPECT_EQ(ReadFile(folder.path() / "bin" / "a b.dll"), library);
  EXPECT_EQ(ReadVersionFile(folder.path()), "1.1");
  EXPECT_FALSE(fs::exists(folder.path() / "tool.dll.old"));
}

TEST(UpdateOverHttps, UpdateUrlComesFromTheSettingsOrTheDefault) {
  test::TempFolder folder;
  const std::wstring ini = (folder.path() / "qor.ini").wstring();
  EXPECT_EQ(UpdateUrl(ini), kDefaultUpdateUrl);
  WriteIniString(ini, "launcher", "update_url", "https://127.0.0.1:1/m.json");
  EXPECT_EQ(UpdateUrl(ini), "https://127.0.0.1:1/m.json");
}

TEST(UpdateOverHttps, AFileHeldOpenRollsTheInstallBack) {
  const test::HttpService service = test::TestHttpService();
  test::TempFolder folder;
  WriteVersionFile(folder.path(), "1.0");
  std::ofstream(folder.path() / "a.dll", std::ios::binary) << "old a";
  std::ofstream(folder.path() / "b.dll", std::ios::binary) << "old b";
  test::ServeFile("update-held/a.dll", "new a");
  test::ServeFile("update-held/b.dll", "new b");
  test::ServeFile("update-held/m.json", R"({"version": "2", "files": [{"path": "a.dll", "size": 5, "sha256": ")" +
                                            Hex("new a") + R"("}, {"path": "b.dll", "size": 5, "sha256": ")" +
                                            Hex("new b") + R"("}]})");
  // Held without delete sharing, as a running program holds its files.
  HANDLE held =
      CreateFileW((folder.path() / "b.dll").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  Updater updater(folder.path(), service.Https("/update-held/m.json"), WinHttpUpdaterOptions());
  updater.Run();
  CloseHandle(held);
  const UpdaterStatus status = updater.Snapshot();
  EXPECT_EQ(status.state, UpdaterState::Failed);
  EXPECT_EQ(status.errorCode, kInstallFailed);
  EXPECT_EQ(ReadFile(folder.path() / "a.dll"), "old a");
  EXPECT_EQ(ReadFile(folder.path() / "b.dll"), "old b");
  EXPECT_FALSE(fs::exists(folder.path() / "a.dll.old"));
}

}  // namespace
}  // namespace qor::launcher
