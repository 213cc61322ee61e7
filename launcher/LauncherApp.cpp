#include "launcher/LauncherApp.h"

#include <imgui.h>

#include <filesystem>

#include "launcher/LauncherRules.h"
#include "launcher/LauncherStyle.h"
#include "launcher/LauncherTexts.h"
#include "launcher/UpdaterWin32.h"
#include "shared/LauncherClientContract.h"
#include "shared/Log.h"
#include "shared/PathText.h"
#include "shared/Settings.h"

namespace qor::launcher {
namespace {

void CopyCut(char* buffer, size_t size, std::string_view text) {
  const std::string cut = CutUtf8(text, size - 1);
  cut.copy(buffer, cut.size());
  buffer[cut.size()] = '\0';
}

bool NamesSomething(const std::string& utf8Path) {
  std::error_code ec;
  return !utf8Path.empty() && std::filesystem::exists(Utf8ToPath(utf8Path), ec);
}

}  // namespace

LauncherApp::LauncherApp(std::wstring folder, const LauncherFonts& fonts, bool updated, UpdaterOptions updaterOptions,
                         LauncherAppOptions options)
    : folder_(std::move(folder)),
      settingsPath_(SettingsFileIn(folder_)),
      fonts_(fonts),
      options_(std::move(options)),
      serverQuery_(options_.serverQuery),
      masterList_(MasterListUrl(settingsPath_), options_.masterList),
      launcherVersion_(ReadVersionFile(folder_)),
      updater_(folder_, UpdateUrl(settingsPath_), std::move(updaterOptions)),
      packSync_(std::filesystem::path(folder_) / L"dlc", options_.packSync),
      presence_(options_.discordPipePrefix),
      gameWatch_(options_.gameScan, options_.clock),
      nextUpdateCheck_(options_.updateIntervalSeconds) {
  settings_ = LoadSettings(settingsPath_);
  if (settings_.favorites.empty()) settings_.favorites.emplace_back(kDefaultFavorite);
  CopyCut(addressText_, sizeof addressText_, settings_.lastAddress);
  CopyCut(nickText_, sizeof nickText_, settings_.nick);
  RefreshServers();
  FindGame(false);
  if (ImGui::GetCurrentContext() != nullptr) ApplyLauncherStyle(ImGui::GetStyle());
  if (updated) SetStatus(TrFormat(LauncherText::kLauncherUpdated, launcherVersion_), false);
  StartUpdater();
}

void LauncherApp::StartUpdater() {
  // Without a thread this check is skipped; the launcher itself must not go down with it.
  try {
    updater_.Start();
  } catch (const std::exception& e) {
    LogFormat("[launcher] could not start the updater: {}", e.what());
  }
}

bool LauncherApp::RestartRequested() { return updater_.Snapshot().state == UpdaterState::RestartNeeded; }

double LauncherApp::FrameTime() const { return options_.frameClock ? options_.frameClock() : ImGui::GetTime(); }

void LauncherApp::Save() { SaveSettings(settingsPath_, settings_); }

std::string& LauncherApp::EditionPath() {
  return settings_.edition == kEditionDefinitive ? settings_.dePath : settings_.classicPath;
}

void LauncherApp::SetStatus(std::string text, bool error) {
  status_ = std::move(text);
  statusIsError_ = error;
}

bool LauncherApp::IsGameRunning() const { return gameProcess_.Running(); }

void LauncherApp::Play(const std::string& host, uint16_t port) {
  switch (CheckPlay(IsGameRunning(), settings_.nick, settings_.edition, NamesSomething(settings_.dePath))) {
    case PlayBlock::GameRunning:
      return SetStatus(Tr(LauncherText::kAlreadyRunning), true);
    case PlayBlock::NoNick:
      screen_ = kScreenSettings;
      return SetStatus(Tr(LauncherText::kEnterNickname), true);
    case PlayBlock::Classic:
      return SetStatus(Tr(LauncherText::kClassicInDevelopment), true);
    case PlayBlock::NoGamePath:
      screen_ = kScreenSettings;
      return SetStatus(Tr(LauncherText::kSetGamePath), true);
    case PlayBlock::None:
      break;
  }
  Save();
  if (!host.empty()) {
    pendingHost_ = host;
    pendingPort_ = port;
    // Without a thread there is no download to show; the launcher itself must not go down with it.
    try {
      packSync_.Start(host, port);
    } catch (const std::exception& e) {
      LogFormat("[launcher] could not start the pack download: {}", e.what());
      return SetStatus(TrFormat(LauncherText::kPackFailed, e.what()), true);
    }
    serverFilesShown_ = true;
    return;
  }
  WriteIniString(settingsPath_, kPackFolderKey, "");
  Launch(host, port);
}

void LauncherApp::Launch(const std::string& host, uint16_t port) {
  const std::wstring gamePath = Utf8ToPath(EditionPath());
  SaveServerTarget(settingsPath_, host, port);
  LaunchResult result = options_.launchGame(gamePath, ClientLibraryIn(folder_), options_.readyWait);
  if (!result.ok) return SetStatus(TrFormat(LauncherText::kStartFailed, result.error), true);
  gameProcessId_ = result.processId;
  gameProcess_ = std::move(result.process);
  SetStatus(host.empty() ? std::string(Tr(LauncherText::kSinglePlayerStarted))
                         : TrFormat(LauncherText::kConnectingTo, host, port),
            false);
}

bool LauncherApp::PollDlcSync() {
  if (!serverFilesShown_) return false;
  const DlcStatus status = packSync_.Snapshot();
  if (status.state == DlcState::Ready) {
    serverFilesShown_ = false;
    WriteIniString(settingsPath_, kPackFolderKey, PathToUtf8(status.readyFolder));
    Launch(pendingHost_, pendingPort_);
    return false;
  }
  if (status.state == DlcState::Failed) {
    serverFilesShown_ = false;
    SetStatus(TrFormat(LauncherText::kPackFailed, status.error), true);
    return false;
  }
  return true;
}

void LauncherApp::PollUpdater() {
  const UpdaterStatus status = updater_.Snapshot();
  if (status.state != lastUpdaterState_) {
    const UpdaterState before = lastUpdaterState_;
    lastUpdaterState_ = status.state;
    switch (status.state) {
      case UpdaterState::UpToDate:
        launcherVersion_ = ReadVersionFile(folder_);
        break;
      case UpdaterState::Updated:
        launcherVersion_ = status.remoteVersion;
        SetStatus(TrFormat(LauncherText::kUpdatedTo, launcherVersion_), false);
        break;
      case UpdaterState::NotWritable:
        SetStatus(TrFormat(LauncherText::kUpdateWriteProtected, status.remoteVersion), true);
        break;
      case UpdaterState::Failed:
        // A failed file or install comes only after downloading began, which a frame may never have seen
        // (a quick failure, a minimised window); a failed check stays quiet.
        if (before == UpdaterState::Downloading || status.errorCode == kFileDownload ||
            status.errorCode == kInstallFailed) {
          const std::string detail = status.errorCode == kInstallFailed
                                         ? std::string(Tr(LauncherText::kCouldNotReplace))
                                         : TrFormat(LauncherText::kCouldNotDownload, status.detail);
          SetStatus(TrFormat(LauncherText::kUpdateFailed, detail), true);
        }
        break;
      default:
        break;
    }
  }
  const bool settled = status.state == UpdaterState::UpToDate || status.state == UpdaterState::Updated ||
                       status.state == UpdaterState::Failed;
  const double now = FrameTime();
  if (settled && !updater_.Running() && now >= nextUpdateCheck_ && !IsGameRunning()) {
    nextUpdateCheck_ = now + options_.updateIntervalSeconds;
    StartUpdater();
  }
}

void LauncherApp::RefreshServers() {
  if (tab_ == kTabFavorites) return serverQuery_.SetAddresses(settings_.favorites);
  const MasterListSnapshot list = masterList_.Snapshot();
  listGenerationSeen_ = list.generation;
  serverQuery_.SetAddresses(list.addresses);
}

void LauncherApp::ShowTab(int tab) {
  if (tab == tab_) return;
  tab_ = tab;
  selected_.reset();
  RefreshServers();
}

void LauncherApp::AddFavorite(const std::string& address) {
  if (launcher::AddFavorite(settings_.favorites, address)) Save();
}

void LauncherApp::RemoveFavorite(size_t index) {
  if (index >= settings_.favorites.size()) return;
  settings_.favorites.erase(settings_.favorites.begin() + static_cast<std::ptrdiff_t>(index));
  RefreshServers();
  selected_.reset();
  Save();
}

void LauncherApp::SetNick(std::string_view text) {
  settings_.nick = CutUtf8(WithoutControlBytes(text), 24);
  Save();
}

void LauncherApp::SetGamePath(const std::string& utf8Path) {
  EditionPath() = utf8Path;
  Save();
}

void LauncherApp::FindGame(bool explicitSearch) {
  std::string& wanted = EditionPath();
  if (!explicitSearch && NamesSomething(wanted)) return;
  if (const auto found = FindGameInSteam(settings_.edition, options_.steamRegistryKey)) {
    wanted = PathToUtf8(found->wstring());
    Save();
    SetStatus(Tr(LauncherText::kGameFoundInSteam), false);
  } else if (explicitSearch) {
    SetStatus(Tr(LauncherText::kGameNotInSteam), true);
  }
}

void LauncherApp::Tick() {
  const bool wanted = !(gameWatch_.GameRuns() || IsGameRunning());
  if (wanted == presenceShown_) return;
  presenceShown_ = wanted;
  if (!wanted) {
    presence_.ClearActivity();  // a running game's client shows its own
    return;
  }
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  presence_.SetActivity(LauncherActivity(std::chrono::duration_cast<std::chrono::seconds>(now).count()));
}

}  // namespace qor::launcher
