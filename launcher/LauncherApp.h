#pragma once
// The launcher's one application object: it holds every service by value, the settings and the screens'
// state, and carries out the player's actions. Everything here runs on the UI thread; each service does its
// own threading.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "launcher/DlcSync.h"
#include "launcher/Fonts.h"
#include "launcher/GameDetection.h"
#include "launcher/LaunchGame.h"
#include "launcher/LauncherPresence.h"
#include "launcher/LauncherRules.h"
#include "launcher/LauncherSettings.h"
#include "launcher/LauncherWindow.h"
#include "launcher/MasterList.h"
#include "launcher/ServerQuery.h"
#include "launcher/Updater.h"
#include "shared/DiscordPresence.h"

namespace qor::launcher {

enum LauncherScreen : int { kScreenServers = 0, kScreenSettings = 1 };
enum LauncherTab : int { kTabInternet = 0, kTabFavorites = 1 };

inline constexpr const char* kDefaultFavorite = "127.0.0.1:27015";

struct LauncherAppOptions {
  double updateIntervalSeconds = 600;
  std::string discordPipePrefix = R"(\\.\pipe\discord-ipc-)";
  GameWatch::Scan gameScan = AnyGameProcess;
  GameWatch::Clock clock = std::chrono::steady_clock::now;
  // Seconds of the frame clock that paces the updater's re-runs; empty: Dear ImGui's.
  std::function<double()> frameClock;
  std::wstring steamRegistryKey = kSteamRegistryKey;
  ServerQueryOptions serverQuery;
  MasterListOptions masterList;
  DlcSyncOptions packSync;
  std::chrono::milliseconds readyWait{10000};
  // Starts the game with the client library; LaunchGame unless a test hands in processes of its own.
  std::function<LaunchResult(const std::wstring& gamePath, const std::wstring& clientPath,
                             std::chrono::milliseconds readyWait)>
      launchGame = [](const std::wstring& gamePath, const std::wstring& clientPath, std::chrono::milliseconds wait) {
        return LaunchGame(gamePath, clientPath, wait);
      };
};

class LauncherApp : public LoopClient {
 public:
  // Starts the server query, the master list, the presence and the updater.
  LauncherApp(std::wstring folder, const LauncherFonts& fonts, bool updated, UpdaterOptions updaterOptions,
              LauncherAppOptions options = {});

  bool RestartRequested() override;
  // The game scan every 2 s and the presence that follows it.
  void Tick() override;
  void Draw() override;

  // An empty host is single player.
  void Play(const std::string& host, uint16_t port);
  void Launch(const std::string& host, uint16_t port);
  // True while the server-files screen must be shown; starts the game once the packs are ready.
  bool PollDlcSync();
  void PollUpdater();
  void RefreshServers();
  void FindGame(bool explicitSearch);
  bool IsGameRunning() const;
  void SetStatus(std::string text, bool error);

  // What the screens act on, also for tests.
  void ShowScreen(int screen) { screen_ = screen; }
  void ShowTab(int tab);
  void AddFavorite(const std::string& address);
  void RemoveFavorite(size_t index);
  void SetNick(std::string_view text);
  void SetGamePath(const std::string& utf8Path);
  const LauncherSettings& Settings() const { return settings_; }
  const std::string& StatusText() const { return status_; }
  bool StatusIsError() const { return statusIsError_; }
  int Screen() const { return screen_; }
  int Tab() const { return tab_; }
  bool ServerFilesShown() const { return serverFilesShown_; }
  uint32_t GameProcessId() const { return gameProcessId_; }
  std::vector<ServerInfo> Servers() { return serverQuery_.Snapshot(); }
  DlcStatus PackStatus() { return packSync_.Snapshot(); }

 private:
  void StartUpdater();
  void Save();
  std::string& EditionPath();
  double FrameTime() const;

  void DrawSidebar();
  void DrawServerList();
  void DrawServerRows(const std::vector<ServerInfo>& rows);
  void DrawSettings();
  void DrawStatusBar();
  void DrawUpdateScreen(const UpdaterStatus& status);
  void DrawServerFiles(const DlcStatus& status);
  bool TabButton(const char* id, const char* label, bool active);
  void PickGameFile();

  std::wstring folder_;
  std::wstring settingsPath_;
  LauncherFonts fonts_;
  LauncherAppOptions options_;
  LauncherSettings settings_;
  ServerQuery serverQuery_;
  MasterList masterList_;
  std::string launcherVersion_;
  Updater updater_;
  DlcSync packSync_;
  bool serverFilesShown_ = false;
  std::string pendingHost_;
  uint16_t pendingPort_ = 0;
  DiscordPresence presence_;
  bool presenceShown_ = false;
  GameWatch gameWatch_;
  UpdaterState lastUpdaterState_ = UpdaterState::NotApplicable;
  double nextUpdateCheck_;
  int screen_ = kScreenServers;
  int tab_ = kTabInternet;
  uint64_t listGenerationSeen_ = 0;
  char addressText_[128] = {};
  char nickText_[64] = {};
  std::optional<RowSelection> selected_;  // none when nothing is selected
  std::string status_;
  bool statusIsError_ = false;
  uint32_t gameProcessId_ = 0;
  // Held, not looked up by its id: Windows gives the id of an ended game to the next process it starts.
  ProcessHandle gameProcess_;
};

}  // namespace qor::launcher
