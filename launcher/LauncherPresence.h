#pragma once
// The launcher's Discord presence: shown while no game runs, left to the client library while one does.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "shared/DiscordActivity.h"

namespace qor::launcher {

// Where the presence buttons lead; settings of the build.
inline constexpr const char* kCommunityInviteUrl = "https://discord.gg/tarvex";
inline constexpr const char* kWebDomain = "tarvex.net";

// "In the launcher", with the start time and the two buttons.
DiscordActivity LauncherActivity(int64_t unixSeconds);

// Whether a process list names the game's executable (either edition), ignoring case.
bool IsGameExecutable(const std::wstring& exeName);

// A running game, looked for at most every 2 s; the last answer stands between scans.
class GameWatch {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  using Scan = std::function<bool()>;
  explicit GameWatch(Scan scan, Clock clock = std::chrono::steady_clock::now,
                     std::chrono::milliseconds interval = std::chrono::milliseconds(2000));
  bool GameRuns();

 private:
  Scan scan_;
  Clock clock_;
  std::chrono::milliseconds interval_;
  bool scanned_ = false;
  bool found_ = false;
  std::chrono::steady_clock::time_point lastScan_;
};

// Toolhelp snapshot of the system's processes.
bool AnyGameProcess();

}  // namespace qor::launcher
