#include "launcher/Headless.h"

#include <fmt/format.h>

#include <filesystem>
#include <thread>

#include "launcher/LaunchGame.h"
#include "launcher/LauncherSettings.h"
#include "shared/LauncherClientContract.h"
#include "shared/Log.h"
#include "shared/Settings.h"

namespace qor::launcher {
namespace {

bool NamesAFile(const std::string& utf8Path) {
  std::error_code error;
  return !utf8Path.empty() && std::filesystem::is_regular_file(Utf8ToPath(utf8Path), error);
}

// The sync on a worker of its own, so that it can be ended at the limit.
DlcStatus SyncWithinLimit(const std::wstring& launcherFolder, const std::string& host, uint16_t port,
                          const HeadlessOptions& options) {
  DlcSync sync(std::filesystem::path(launcherFolder) / L"dlc", options.packSync);
  try {
    sync.Start(host, port);
  } catch (const std::exception& e) {
    DlcStatus failed;
    failed.state = DlcState::Failed;
    failed.error = e.what();
    return failed;
  }
  const auto now = options.packSync.now;
  const auto deadline = now() + options.packSyncLimit;
  for (;;) {
    const DlcStatus status = sync.Snapshot();
    if (status.state == DlcState::Ready || status.state == DlcState::Failed) return status;
    if (now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(options.packSync.serviceWaitMs));
  }
  sync.Cancel();
  DlcStatus late = sync.Snapshot();
  if (late.state == DlcState::Ready || late.state == DlcState::Failed) return late;  // it ended meanwhile
  late.state = DlcState::Failed;
  late.error = fmt::format("not done after {} s", options.packSyncLimit.count() / 1000.0);
  return late;
}

}  // namespace

int RunHeadless(const std::wstring& launcherFolder, bool offline, const HeadlessOptions& options) {
  const std::wstring ini = SettingsFileIn(launcherFolder);
  LauncherSettings settings = LoadSettings(ini);
  if (!NamesAFile(settings.dePath)) {
    if (const std::optional<std::filesystem::path> found =
            FindGameInSteam(kEditionDefinitive, options.steamRegistryKey)) {
      settings.dePath = PathToUtf8(found->wstring());
    }
  }
  SaveSettings(ini, settings);

  if (offline) {
    SaveServerTarget(ini, "", kDefaultServerPort);
    WriteIniString(ini, kPackFolderKey, "");
  } else {
    const std::string host = ReadIniString(ini, kServerHostKey, "");
    if (host.empty()) {
      WriteIniString(ini, kPackFolderKey, "");
    } else {
      const uint16_t port = ParsePortSetting(ReadIniString(ini, kServerPortKey, std::to_string(kDefaultServerPort)));
      const DlcStatus status = SyncWithinLimit(launcherFolder, host, port, options);
      if (status.state != DlcState::Ready) {
        LogFormat("[launcher] the server's DLC packs: {}", status.error);
        return 1;
      }
      WriteIniString(ini, kPackFolderKey, PathToUtf8(status.readyFolder));
    }
  }

  const LaunchResult result = LaunchGame(Utf8ToPath(settings.dePath), ClientLibraryIn(launcherFolder));
  if (!result.ok) {
    LogFormat("[launcher] {}", result.error);
    return 1;
  }
  return 0;
}

}  // namespace qor::launcher
