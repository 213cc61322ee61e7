#pragma once
// The launcher's application object, driven by the window's loop on the UI thread. It holds the
// self-update and the Discord presence so far; the servers, settings and play screens come with
// their own work.

#include <string>

#include "launcher/BrandFrame.h"
#include "launcher/Fonts.h"
#include "launcher/LauncherPresence.h"
#include "launcher/LauncherWindow.h"
#include "launcher/Updater.h"
#include "shared/DiscordPresence.h"

namespace qor::launcher {

struct LauncherAppOptions {
  double updateIntervalSeconds = 600;
  std::string discordPipePrefix = R"(\\.\pipe\discord-ipc-)";
  GameWatch::Scan gameScan = AnyGameProcess;
  GameWatch::Clock clock = std::chrono::steady_clock::now;
};

class LauncherApp : public LoopClient {
 public:
  // Starts the updater.
  LauncherApp(std::wstring folder, const LauncherFonts& fonts, bool updated, UpdaterOptions updaterOptions,
              LauncherAppOptions options = {});

  // The updater replaced the launcher's own executable.
  bool RestartRequested() override;
  // The presence follows whether a game runs.
  void Tick() override;
  void Draw() override;

 private:
  // Notes state changes and runs the updater again once its interval has passed.
  void PollUpdater(double now);

  std::wstring folder_;
  std::wstring settingsPath_;
  std::string launcherVersion_;
  Updater updater_;
  BrandFrame frame_;
  LauncherAppOptions options_;
  DiscordPresence presence_;
  bool presenceShown_ = false;
  GameWatch gameWatch_;
  UpdaterState lastUpdaterState_ = UpdaterState::NotApplicable;
  double nextUpdateCheck_;
};

}  // namespace qor::launcher
