// The presence reaching the stand-in Discord running as a process of its own, as the launcher's and the
// game's presence do.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "shared/DiscordPresence.h"
#include "shared/Utf.h"
#include "tests/support/TempFolder.h"

namespace qor {
namespace {

using namespace std::chrono_literals;

std::vector<std::string> ReadLines(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(DiscordPresenceProcess, PresenceReachesTheStandInProgram) {
  test::TempFolder folder;
  const std::string prefix = R"(\\.\pipe\qor-test-)" + std::to_string(GetCurrentProcessId()) + "-process-discord-ipc-";
  const std::filesystem::path record = folder.path() / "frames.txt";
  std::wstring command = L"\"" QOR_FAKE_DISCORD_EXE L"\" --prefix " + Utf8ToWide(prefix) + L" --slot 7 --record \"" +
                         record.wstring() + L"\" --seconds 60";

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(
      CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));

  std::vector<std::string> lines;
  {
    DiscordPresence presence(prefix, DiscordPresenceTiming{100ms, 5s});
    DiscordActivity activity;
    activity.details = "In the launcher";
    presence.SetActivity(activity);
    for (auto until = std::chrono::steady_clock::now() + 30s;
         lines.size() < 2 && std::chrono::steady_clock::now() < until; lines = ReadLines(record)) {
      std::this_thread::sleep_for(20ms);
    }
  }
  for (auto until = std::chrono::steady_clock::now() + 10s;
       lines.size() < 3 && std::chrono::steady_clock::now() < until; lines = ReadLines(record)) {
    std::this_thread::sleep_for(20ms);
  }
  TerminateProcess(process.hProcess, 0);
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);

  const std::string pid = std::to_string(GetCurrentProcessId());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].substr(0, 4), "1 0 ");
  EXPECT_EQ(lines[1], R"(1 1 {"args":{"activity":{"details":"In the launcher"},"pid":)" + pid +
                          R"(},"cmd":"SET_ACTIVITY","nonce":"1"})");
  EXPECT_EQ(lines[2], "1 2 {}");
}

}  // namespace
}  // namespace qor
