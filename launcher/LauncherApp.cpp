#include "launcher/LauncherApp.h"

#include <imgui.h>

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
      nextUpdateCheck_(options.updateIntervalSeconds) {
  updater_.Start();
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
