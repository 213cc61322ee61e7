#include "client/game/world/WorldSettings.h"

#include <mutex>
#include <set>
#include <string>

#include "client/game/BridgeState.h"
#include "client/game/GameDE.h"
#include "client/game/engine/EngineAccess.h"
#include "client/game/engine/EngineGuard.h"
#include "client/game/engine/GameLayout.h"
#include "client/game/engine/GameLua.h"
#include "client/game/world/WorldRules.h"
#include "shared/LauncherClientContract.h"
#include "shared/Log.h"
#include "shared/Settings.h"
#include "shared/Utf.h"

namespace qor::client {
namespace {

constexpr size_t kMaxDatastoreName = 256;
constexpr int64_t kStreetPopulationDelay = 2 * kNanosecondsPerSecond;

const char* OnOff(bool on) { return on ? "on" : "off"; }

struct ClosedShops {
  std::mutex lock;
  std::set<std::string> names;
};

ClosedShops& Shops() {
  static ClosedShops shops;
  return shops;
}

}  // namespace

const std::map<int, int>& ModelSlotMinimums() {
  static const std::map<int, int> table{{9, 128}};
  return table;
}

void GameDE::LoadConfig(const std::wstring& settingsFile) {
  const StartOptions options = ReadStartOptions(ReadIniString(settingsFile, kWorldStartKey, "freeroam"),
                                                ReadIniString(settingsFile, kWorldAutostartKey, "1"));
  Bridge().freeRideMode = options.freeRide;
  Bridge().autostart = options.autostart;
  Log(StartOptionsLine(options));
}

void GameDE::ApplyWorldSettings(const WorldSettings& settings) {
  BridgeState& bridge = Bridge();
  const bool winter = settings.season == 2;
  bridge.missionPart = winter ? 4 : 1;
  bridge.traffic = settings.traffic;
  bridge.police = settings.police;
  bridge.movementLimit = settings.movementLimit;
  {
    std::lock_guard lock(mainLock);
    // Only a plain name may reach the weather chunk's source.
    weather = IsWeatherName(settings.weather) ? settings.weather : std::string();
  }
  bridge.worldSettingsKnown = true;
  LogFormat("[client] world settings: {}, traffic {}, police {}", winter ? "winter" : "summer", OnOff(settings.traffic),
            OnOff(settings.police));
  if (bridge.worldReady) Post([this] { ApplyWorldRules(); });
}

void GameDE::SetLocalMoney(int32_t dollars) {
  Bridge().localMoney = dollars;
  Post([this] { ApplyMoney(); });
}

void GameDE::SetTrafficRole(bool ours) {
  if (Bridge().trafficRoleOurs.exchange(ours) == ours) return;
  LogFormat("[client] {}", ours ? "our game makes the traffic here" : "the traffic here comes from another player");
  if (Bridge().worldReady) Post([this] { ApplyWorldRules(); });
}

void GameDE::SetServerClock(uint64_t serverMilliseconds) {
  BridgeState& bridge = Bridge();
  bridge.serverClockOffset = static_cast<int64_t>(serverMilliseconds) - SteadyNow() / kNanosecondsPerMillisecond;
  if (!bridge.serverClockKnown.exchange(true))
    LogFormat("[client] server clock {} s: traffic lights follow it", serverMilliseconds / 1000);
}

void GameDE::ApplyWorldRules() {
  BridgeState& bridge = Bridge();
  const bool trafficOn = bridge.traffic && bridge.trafficRoleOurs;
  const bool policeOn = bridge.police;
  std::string error, guid;
  if (!RunGameLua("return tostring(game.game:GetActivePlayer():GetGuid())", error, &guid)) guid.clear();
  LogFormat("[client] applying world rules to player guid {}", guid);
  if (RunGameLua(WorldRulesChunk(trafficOn, policeOn), error)) {
    LogFormat("[client] world rules applied: traffic {}, police {}", OnOff(trafficOn), OnOff(policeOn));
  } else {
    LogFormat("[client] could not apply world rules: {}", error);
  }
  if (trafficOn) {
    streetPopulationDeadline = SteadyNow() + kStreetPopulationDelay;
    streetPopulationArmed = true;
  }
  std::string name;
  {
    std::lock_guard lock(mainLock);
    name = weather;
  }
  if (name.empty()) return;
  if (RunGameLua(WeatherChunk(name), error)) {
    LogFormat("[client] weather {}", name);
  } else {
    LogFormat("[client] could not set the weather {}: {}", name, error);
  }
}

void GameDE::ApplyMoney() {
  std::string error;
  if (!RunGameLua(MoneyChunk(Bridge().localMoney), error)) LogFormat("[client] could not set money: {}", error);
}

void RaiseSdsSlotLimits(void* configuration) {
  const uintptr_t config = reinterpret_cast<uintptr_t>(configuration);
  const std::map<int, int>& minimums = ModelSlotMinimums();
  uintptr_t group = 0, groupsEnd = 0;
  if (!SafeReadPtr(config + layout::sdsConfig::kGroupsBegin, group) ||
      !SafeReadPtr(config + layout::sdsConfig::kGroupsEnd, groupsEnd))
    return;
  for (; group < groupsEnd; group += layout::sdsGroup::kSize) {
    uintptr_t entry = 0, entriesEnd = 0;
    if (!SafeReadPtr(group + layout::sdsGroup::kEntriesBegin, entry) ||
        !SafeReadPtr(group + layout::sdsGroup::kEntriesEnd, entriesEnd))
      return;
    for (; entry < entriesEnd; entry += layout::sdsEntry::kSize) {
      uint16_t maximum = 0, type = 0;
      if (!Guarded([&] {
            maximum = *reinterpret_cast<const uint16_t*>(entry + layout::sdsEntry::kMaximum);
            type = *reinterpret_cast<const uint16_t*>(entry + layout::sdsEntry::kType);
          }))
        return;
      auto it = minimums.find(type);
      if (it == minimums.end() || maximum >= it->second) continue;
      const uint16_t raised = static_cast<uint16_t>(it->second);
      Guarded([&] { *reinterpret_cast<uint16_t*>(entry + layout::sdsEntry::kMaximum) = raised; });
    }
  }
}

void KeepShopClosed(void* luaState) {
  std::string name;
  if (!SafeReadCString(GameLuaToString(luaState, 2), kMaxDatastoreName, name)) return;
  if (!IsShopTranslocatorName(name)) return;
  ClosedShops& shops = Shops();
  std::lock_guard lock(shops.lock);
  if (!shops.names.insert(name).second) return;
  LogFormat("[client] shop {} stays closed", name);
  SetDatastoreNumber(name.c_str(), 1.0f);
}

}  // namespace qor::client
