#pragma once
// Test helpers for the launcher road: built files, a launcher folder, the games the tests start.

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"

namespace qor::test {

// A file that the build made, as Wine's drive Z: sees it.
std::filesystem::path BuiltFile(const char* unixPath);

// A launcher folder with qor.ini and a client library, and a game folder "game/pc" with the stand-in.
// Going, it fails the test when the stand-in game logged a fault there: declare it before the game's process, so
// that the game has ended by then.
struct LauncherFolder {
  explicit LauncherFolder(const std::filesystem::path& clientLibrary);
  ~LauncherFolder();
  LauncherFolder(const LauncherFolder&) = delete;
  LauncherFolder& operator=(const LauncherFolder&) = delete;
  TempFolder temp;
  std::filesystem::path launcher;
  std::filesystem::path client;  // launcher/qor_client_de.dll
  std::filesystem::path ini;
  std::filesystem::path gameExe;
  std::filesystem::path gameLog;  // written by the stand-in
  std::filesystem::path clientLog;
};

// Frames the stand-in saves while it runs: shot1.png, shot2.png, ... next to the game, one every `everyMs`, and
// the stand-in's setting (QOR_STANDIN_SCREENSHOTS) that asks for them.
struct ScreenshotPlan {
  std::vector<std::filesystem::path> shots;
  std::wstring setting;
};
ScreenshotPlan PlanScreenshots(const LauncherFolder& folder, int count, int everyMs);

// Ends the process it holds when it goes, by handle.
class GameProcess {
 public:
  explicit GameProcess(DWORD pid);
  ~GameProcess();
  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;
  HANDLE handle() const { return handle_; }

 private:
  HANDLE handle_ = nullptr;
};

// Ids of the running processes whose image is `exe`.
std::vector<DWORD> ProcessesOf(const std::filesystem::path& exe);

// Full paths of the modules loaded in the process; base addresses alongside.
struct LoadedModule {
  std::wstring path;
  uintptr_t base = 0;
};
std::vector<LoadedModule> ModulesOf(DWORD pid);

std::string ReadWholeFile(const std::filesystem::path& file);

// Polls until the file holds `text`, at most `limit`.
bool WaitForText(const std::filesystem::path& file, const std::string& text,
                 std::chrono::milliseconds limit = std::chrono::milliseconds(10000));

}  // namespace qor::test
