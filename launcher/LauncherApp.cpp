#include "launcher/LauncherApp.h"

#include <imgui.h>

#include <chrono>

#include "launcher/UpdaterWin32.h"

namespace qor::launcher {

LauncherApp::LauncherApp(std::wstring folder, const LauncherFonts& fonts, bool, UpdaterOptions updaterOptions,
                         LauncherAppOptions options)
    : folder_(std::move(folder)),
      settingsPath_(folder_ + L"\\qor.ini"),
      launcherVersion_(ReadVersionFile(folder_)),
      updater_(folder_, UpdateUrl(settingsPath_), std::move(updaterOptions)),
      frame_(fonts),
      options_(options),
      presence_(options.discordPipePrefix),
      gameWatch_(options.gameScan, options.clock),
      nextUpdateCheck_(options.updateIntervalSeconds) {
  updater_.Start();
}

void LauncherApp::Tick() {
  const bool wanted = !gameWatch_.GameRuns();
  if (wanted == presenceShown_) return;
  presenceShown_ = wanted;
  if (!wanted) {
    presence_.ClearActivity();  // a running game's client shows its own
    return;
  }
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  presence_.SetActivity(LauncherActivity(std::chrono::duration_cast<std::chrono::seconds>(now).count()));
}

bool LauncherApp::RestartRequested() { return updater_.Snapshot().state == UpdaterState::RestartNeeded; }

void LauncherApp::Draw() {
  PollUpdater(ImGui::GetTime());
  frame_.Draw();
}

void LauncherApp::PollUpdater(double now) {
  const UpdaterState state = updater_.Snapshot().state;
  if (state != lastUpdaterState_) {
    lastUpdaterState_ = state;
    if (state == UpdaterState::UpToDate) launcherVersion_ = ReadVersionFile(folder_);
  }
  const bool settled =
      state == UpdaterState::UpToDate || state == UpdaterState::Updated || state == UpdaterState::Failed;
  // No game is started from this window yet, so none can be running.
  if (settled && !updater_.Running() && now >= nextUpdateCheck_) {
    nextUpdateCheck_ = now + options_.updateIntervalSeconds;
    updater_.Start();
  }
}

}  // namespace qor::launcher
