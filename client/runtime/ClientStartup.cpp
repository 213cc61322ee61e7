#include "client/runtime/ClientStartup.h"

#include <atomic>
#include <exception>
#include <string_view>
#include <utility>

#include "client/game/crash/CrashHandler.h"
#include "client/game/packs/PackMountHooks.h"
#include "client/net/NetClient.h"
#include "client/runtime/ClientOwners.h"
#include "shared/LauncherClientContract.h"
#include "shared/Log.h"
#include "shared/ModuleDirectory.h"
#include "shared/Settings.h"
#include "shared/TextLookup.h"
#include "shared/Utf.h"

namespace qor::client {
namespace {

std::atomic<HMODULE> g_module{nullptr};
ClientSettings g_settings;

// A failing step is logged and the sequence goes on, so the launcher is never kept waiting.
template <typename Step>
void RunStep(std::string_view name, Step&& step) {
  try {
    step();
  } catch (const std::exception& e) {
    LogFormat("[client] start-up step '{}' failed: {}", name, e.what());
  } catch (...) {
    LogFormat("[client] start-up step '{}' failed", name);
  }
}

const char* EditionName(uint8_t edition) {
  switch (edition) {
    case 1:
      return "Classic";
    case 2:
      return "Definitive Edition";
    default:
      return "unknown";
  }
}

WorldSettings SinglePlayerWorld() {
  WorldSettings world;
  world.season = 1;
  world.traffic = true;
  world.police = false;
  world.showNames = true;
  world.showHealthBars = false;
  world.movementLimit = true;
  return world;
}

void SignalLauncher() {
  const std::wstring name = ReadyEventName(GetCurrentProcessId());
  HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, name.c_str());
  if (event == nullptr) return;  // not started by the launcher
  SetEvent(event);
  CloseHandle(event);
}

void RunInitSteps() {
  std::wstring folder;
  RunStep("folder", [&] { folder = GetModuleDirectory(g_module.load()); });
  const std::wstring settingsFile = SettingsFileIn(folder);
  RunStep("log", [&] { OpenLogFile(folder + L"\\qor_client.log"); });
  RunStep("crash handler", [] { InstallCrashHandler(); });
  IGame* game = Owners().game.get();
  RunStep("edition", [&] {
    const uint8_t edition = game != nullptr ? game->GetEdition() : 0;
    LogFormat("[client] qor loaded into Mafia II {}", EditionName(edition));
  });
  RunStep("settings", [&] { g_settings = ReadClientSettings(settingsFile); });
  RunStep("language", [] { SetLanguage(g_settings.language); });
  RunStep("server", [&] {
    if (!g_settings.serverHost.empty()) {
      LogFormat("[client] player '{}', server {}:{}", g_settings.playerName, g_settings.serverHost, g_settings.port);
    } else {
      LogFormat("[client] player '{}', single player (no server)", g_settings.playerName);
      if (game != nullptr) game->ApplyWorldSettings(SinglePlayerWorld());
    }
  });
  RunStep("world options", [&] {
    if (game != nullptr) game->LoadConfig(settingsFile);
  });
  RunStep("hooks", [&] {
    if (game != nullptr && game->Install(OnFrame)) {
      Log("[client] hooks installed, waiting for the first frame");
    } else {
      Log("[client] failed to install hooks, multiplayer is disabled");
    }
  });
  RunStep("content packs", [&] {
    const std::string packs = ReadIniString(settingsFile, kPackFolderKey, "");
    if (!packs.empty()) MountContentPacks(Utf8ToWide(packs));
  });
  RunStep("ready event", [] { SignalLauncher(); });
}

}  // namespace

HMODULE ClientModule() { return g_module.load(); }

const ClientSettings& CurrentClientSettings() { return g_settings; }

DWORD WINAPI ClientInitThread(LPVOID) {
  ReserveCrashReportStack();
  try {
    RunInitSteps();
  } catch (...) {
    // Nothing may unwind into the system's thread start.
  }
  return 0;
}

void LeaveServerAtExit() {
  // Not a line logged: the log's lock may have gone with the thread that held it.
  if (NetClient* net = Owners().net.get()) net->LeaveNow();
}

void StartClient(HMODULE module, std::unique_ptr<IGame> game) {
  g_module.store(module);
  Owners().game = std::move(game);
  HANDLE thread = CreateThread(nullptr, 0, ClientInitThread, nullptr, 0, nullptr);
  if (thread != nullptr) CloseHandle(thread);
}

}  // namespace qor::client
