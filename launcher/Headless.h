#pragma once
// The launcher without a window (--play): start the configured server or single player, then exit.

#include <chrono>
#include <string>

#include "launcher/DlcSync.h"
#include "launcher/GameDetection.h"

namespace qor::launcher {

struct HeadlessOptions {
  std::wstring steamRegistryKey = kSteamRegistryKey;
  DlcSyncOptions packSync;
  // The whole pack sync, read on packSync's clock: without a Cancel button, a server that keeps sending
  // anything but chunks would hold the start for ever.
  std::chrono::milliseconds packSyncLimit{std::chrono::hours(1)};
};

// 0 when the game was started, 1 otherwise. Always the Definitive Edition; no service of the window runs.
int RunHeadless(const std::wstring& launcherFolder, bool offline, const HeadlessOptions& options = {});

}  // namespace qor::launcher
