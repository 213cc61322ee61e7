#include "client/game/GameDE.h"

#include "client/game/IWebLayer.h"

#include "client/game/combat/CombatEventEngine.h"
#include "client/game/combat/CombatEvents.h"
#include "client/game/local/LocalPlayer.h"
#include "client/game/local/LocalPlayerEngine.h"
#include "client/game/natives/EntityNativeEngine.h"
#include "client/game/natives/EntityNatives.h"
#include "client/game/remote/RemoteCharacterEngine.h"
#include "client/game/remote/RemotePlayers.h"
#include "client/game/traffic/TrafficEngine.h"
#include "client/game/traffic/TrafficSharing.h"
#include "client/game/vehicles/SyncedVehicleEngine.h"
#include "client/game/world/MapIconEngine.h"
#include "client/game/world/MapIcons.h"

namespace qor::client {
namespace {
std::atomic<GameDE*> g_instance{nullptr};
}

GameDE::GameDE()
    : vehicleEngine(std::make_unique<SyncedVehicleEngine>()),
      vehicles(std::make_unique<SyncedVehicles>(*vehicleEngine, mainLock)),
      remoteEngine(std::make_unique<RemoteCharacterEngine>()),
      remote(std::make_unique<RemotePlayers>(*remoteEngine, mainLock, remoteCharacters)),
      trafficEngine(std::make_unique<TrafficEngine>(*remote)),
      traffic(std::make_unique<TrafficSharing>(*trafficEngine, *vehicles)),
      combatEngine(std::make_unique<CombatEventEngine>()),
      combat(std::make_unique<CombatEvents>(*combatEngine, mainLock, remoteCharacters)),
      localEngine(std::make_unique<LocalPlayerEngine>(*vehicles, *remote)),
      local(std::make_unique<LocalPlayer>(
          *localEngine, [this](std::function<void()>&& job) { Post(std::move(job)); }, mainLock)),
      nativeEngine(std::make_unique<EntityNativeEngine>(*this, *remote, *vehicles)),
      natives(std::make_unique<EntityNatives>(*nativeEngine)),
      mapIconEngine(std::make_unique<MapIconEngine>(*remote, *vehicles)),
      mapIcons(std::make_unique<MapIcons>(
          *mapIconEngine, [this](std::function<void()>&& job) { Post(std::move(job)); }, mainLock)) {
  g_instance.store(this, std::memory_order_release);
}

// Detours may still fire on game threads; they must stop finding the object before its members go.
GameDE::~GameDE() {
  g_instance.store(nullptr, std::memory_order_release);
  // Pages go before the parts their scripts' calls reach.
  webLayer.reset();
}

GameDE* GameDE::Instance() { return g_instance.load(std::memory_order_acquire); }

RemotePlayers& GameDE::remotePlayers() { return *remote; }
SyncedVehicles& GameDE::syncedVehicles() { return *vehicles; }
CombatEvents& GameDE::combatEvents() { return *combat; }
LocalPlayer& GameDE::localPlayer() { return *local; }
EntityNatives& GameDE::entityNatives() { return *natives; }

uint8_t GameDE::GetEdition() { return 2; }

IWebLayer* GameDE::GetWebLayer() { return webLayer.get(); }

void GameDE::CaptureInput(bool on) {
  if (inputCapture) inputCapture(on);
}

void GameDE::ReplaceWebLayer(std::unique_ptr<IWebLayer> layer) { webLayer = std::move(layer); }

bool IsPositionSet(const float matrix[12]) {
  // NaN compares unequal, so it counts as set.
  return matrix[3] != 0.0f || matrix[7] != 0.0f || matrix[11] != 0.0f;
}

bool GameDE::IsLocalPlayerInWorld() {
  void* player = LocalPlayerEntity();
  if (player == nullptr) return false;
  float matrix[12] = {};
  if (!ReadEntityMatrix(player, matrix)) return false;
  return IsPositionSet(matrix);
}

}  // namespace qor::client
