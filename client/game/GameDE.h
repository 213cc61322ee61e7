#pragma once
// The bridge to the game's Definitive Edition: the one implementation of IGame.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "client/game/HookInstallers.h"
#include "client/game/IGame.h"
#include "client/game/ScriptValue.h"
#include "client/game/combat/LocalEvents.h"
#include "client/game/engine/EngineAccess.h"
#include "client/game/local/LocalPlayerRules.h"
#include "client/game/vehicles/SyncedVehicles.h"

namespace qor::client {

class CombatEventEngine;
class CombatEvents;
class LocalPlayer;
class LocalPlayerEngine;
class MapIconEngine;
class MapIcons;
class RemoteCharacterEngine;
class RemotePlayers;
class EntityNativeEngine;
class EntityNatives;
class SyncedVehicleEngine;
class TrafficEngine;
class TrafficSharing;

class GameDE : public IGame {
 public:
  GameDE();
  ~GameDE() override;
  GameDE(const GameDE&) = delete;
  GameDE& operator=(const GameDE&) = delete;

  // The live object, for detours that the game calls; null before construction and once destruction began.
  static GameDE* Instance();

  uint8_t GetEdition() override;
  void LoadConfig(const std::wstring& settingsFile) override;
  bool Install(FrameCallback onFrame) override;
  void OnRenderFrame() override;
  void ApplyWorldSettings(const WorldSettings& settings) override;
  void SetLocalSkin(const std::string& model) override;
  void SetRemoteSkin(uint16_t player, const std::string& model) override;
  void SetLocalPosition(const Vec3& position, float heading) override;
  void SetLocalMoney(int32_t dollars) override;
  void SetServerClock(uint64_t serverMilliseconds) override;
  void SetTrafficRole(bool ours) override;
  void CollectTrafficCars(std::vector<TrafficCarData>& out) override;
  void CollectTrafficPeds(std::vector<TrafficPedData>& out) override;
  void SetLocalHealth(float percent) override;
  void KillLocalPlayer() override;
  void RespawnLocalPlayer(const Vec3& position, float heading, float health) override;
  void SetDamageRules(bool invincible, bool regenerates) override;
  void GiveLocalWeapon(int32_t weapon, int32_t ammunition) override;
  void RemoveLocalWeapon(int32_t weapon) override;
  void SetLocalWeaponInHand(int32_t weapon) override;
  void SetLocalOption(PlayerOption option, int32_t value) override;
  void SetScriptHudHidden(uint32_t hudMask) override;
  void PutLocalInVehicle(uint16_t vehicle, int32_t seat, bool animated) override;
  void PlayLocalAnimation(const std::string& animation, bool loop) override;
  void PlayRemoteAnimation(uint16_t player, const std::string& animation, bool loops) override;
  void SetLocalWalkStyle(const std::string& style) override;
  void SetRemoteWalkStyle(uint16_t player, const std::string& style) override;
  void SetLocalControlStyle(const std::string& style) override;
  std::vector<LocalDamageData> TakeLocalDamage() override;
  std::vector<RemoteHitData> TakeRemoteHits() override;
  std::vector<uint16_t> TakeFightStarts() override;
  void StartRemoteMelee(uint16_t player) override;
  std::vector<uint32_t> TakeEnteredTrafficCars() override;
  void AdoptTrafficCar(uint32_t trafficCar, uint16_t vehicle) override;
  void DropTrafficCar(uint32_t trafficCar) override;
  std::vector<MeleeActionData> TakeMeleeActions() override;
  void PlayRemoteMeleeAction(uint16_t attacker, uint8_t action, float value, uint32_t target) override;
  void SyncBlips(std::map<uint32_t, BlipData> blips) override;
  std::vector<ShotData> TakeShots() override;
  void PlayRemoteShot(uint16_t shooter, const Vec3& from, const Vec3& to) override;
  void SetEntityNative(const std::string& target, const std::string& key, const std::string& function,
                       const std::vector<ScriptValue>& arguments) override;
  std::vector<VehicleSeatsData> TakeVehicleSeatCounts() override;
  void Raycast(const Vec3& from, const Vec3& to, std::function<void(std::optional<RayHit>)> done) override;
  void CallNative(const std::string& target, const std::string& function, const std::vector<ScriptValue>& arguments,
                  std::function<void(bool, std::string)> reply) override;
  void SetCameraOnPlayer(const Vec3& position, const Vec3& target, float fov) override;
  void ResetCamera() override;
  bool DebugCommand(const std::string& line, std::function<void(std::string)> reply) override;
  IWebLayer* GetWebLayer() override;
  // Deletes the layer it replaces.
  void ReplaceWebLayer(std::unique_ptr<IWebLayer> layer);
  void CaptureInput(bool on) override;
  // The input capture the overlay's answer goes to; the client's start-up hands it over, as it lives above us.
  std::function<void(bool)> inputCapture;
  // The runtime's hooks that Install puts in among ours, handed over the same way.
  HookInstallers runtimeHooks;
  bool IsLocalPlayerInWorld() override;
  PlayerStateData GetLocalPlayerState() override;
  void SpawnRemotePlayer(uint16_t player, const std::string& name, const PlayerStateData& state) override;
  void UpdateRemotePlayer(uint16_t player, const PlayerStateData& state) override;
  void DespawnRemotePlayer(uint16_t player) override;
  void SpawnVehicle(uint16_t vehicle, const std::string& model, const VehicleStateData& state) override;
  void UpdateVehicle(uint16_t vehicle, const VehicleStateData& state) override;
  void DespawnVehicle(uint16_t vehicle) override;
  void SpawnObject(uint16_t object, const std::string& model, const Vec3& position, const Quat& rotation) override;
  void MoveObject(uint16_t object, const Vec3& position, const Quat& rotation) override;
  void DespawnObject(uint16_t object) override;
  bool GetLocalVehicleState(uint16_t& vehicle, VehicleStateData& state) override;
  std::optional<Vec3> GetRemotePlayerPosition(uint16_t player) override;
  bool GetCamera(CameraData& camera) override;

  // Hands a job to the logic thread; it runs in the first tick once the world is ready. Any thread.
  void Post(std::function<void()>&& job);
  // Jobs posted and not yet taken by a drain (main lock): what a drain may run together.
  size_t QueuedJobs();
  // The logic thread's tick, run by the player-update detour after the game's own update.
  void Tick();
  // The world rules and money in the game's Lua (logic thread).
  void ApplyWorldRules();
  void ApplyMoney();
  // The main-menu autostart, called as a game module tick.
  void StartFromMainMenu();

  // The parts, for the detours and the engines that the game calls; each part says on which thread.
  RemotePlayers& remotePlayers();
  SyncedVehicles& syncedVehicles();
  CombatEvents& combatEvents();
  LocalPlayer& localPlayer();
  EntityNatives& entityNatives();

 private:
  void RemoveFreeRideCharacters(int64_t now);
  // Debug commands: one step of "/fire" (logic thread).
  void FireStep(int player, Vec3 target, int step, std::function<void(std::string)> reply);
  void RunJobs();

  std::map<uint16_t, void*> objects;

  // Guards jobs, remote snapshots, remote characters and the weather name; never held across a game call.
  std::mutex mainLock;
  std::vector<std::function<void()>> jobs;
  std::map<uint16_t, void*> remoteCharacters;
  std::string weather;
  GameHandle debugAnimationHandle;

  // Synced vehicles' records and cars; the car map and the received states are under the main lock.
  std::unique_ptr<SyncedVehicleEngine> vehicleEngine;
  std::unique_ptr<SyncedVehicles> vehicles;

  int64_t freeRideDeadline = 0;
  bool freeRideDeadlineArmed = false;
  int64_t streetPopulationDeadline = 0;
  bool streetPopulationArmed = false;
  bool autostartDone = false;
  int64_t mainMenuFirstSeen = 0;

  // Remote players' records and characters; they share the main lock and remoteCharacters.
  std::unique_ptr<RemoteCharacterEngine> remoteEngine;
  std::unique_ptr<RemotePlayers> remote;
  // Traffic sharing: the collectors' tracks and the send-away pass; it adopts and drops synced vehicles.
  std::unique_ptr<TrafficEngine> trafficEngine;
  std::unique_ptr<TrafficSharing> traffic;

  // The combat events' lists, each under its own lock; they read the remote characters under the main lock.
  std::unique_ptr<CombatEventEngine> combatEngine;
  std::unique_ptr<CombatEvents> combat;

  // The local player; his control style is under the main lock.
  std::unique_ptr<LocalPlayerEngine> localEngine;
  std::unique_ptr<LocalPlayer> local;

  // Install makes it.
  std::unique_ptr<IWebLayer> webLayer;

  // Entity natives: the stored calls per target, run again on each new entity of it (logic thread).
  std::unique_ptr<EntityNativeEngine> nativeEngine;
  std::unique_ptr<EntityNatives> natives;

  // Map icons: the game's navigation brought in line with the wanted icons.
  std::unique_ptr<MapIconEngine> mapIconEngine;
  std::unique_ptr<MapIcons> mapIcons;
};

// The position row of a world matrix (3 rows of 4 floats) is set when any component is not exactly zero;
// NaN counts as set.
bool IsPositionSet(const float matrix[12]);

}  // namespace qor::client
