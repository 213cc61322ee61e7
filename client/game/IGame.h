#pragma once
// The one door through which the rest of the client library reaches the game.
// Operations that change the game are posted to the logic thread; queries read guarded game memory.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "client/game/GameTypes.h"

namespace qor {
struct ScriptValue;
}

namespace qor::client {

class IWebLayer;

// A remote fist-fight move aimed at the local player. Above every u16 id, so no character is taken for him.
inline constexpr uint32_t kLocalPlayerTarget = 0x10000;

class IGame {
 public:
  struct RayHit {
    Vec3 position;
    Vec3 normal;
    float distance = 0;
    std::string kind;  // "player", "npc", "vehicle" or empty
    uint16_t id = 0;
  };

  using FrameCallback = std::function<void()>;

  // The slot order is fixed.
  virtual ~IGame() = default;
  virtual uint8_t GetEdition() = 0;
  virtual void LoadConfig(const std::wstring& settingsFile) = 0;
  virtual bool Install(FrameCallback onFrame) = 0;
  virtual void OnRenderFrame() = 0;
  virtual void ApplyWorldSettings(const WorldSettings& settings) = 0;
  virtual void SetLocalSkin(const std::string& model) = 0;
  virtual void SetRemoteSkin(uint16_t player, const std::string& model) = 0;
  virtual void SetLocalPosition(const Vec3& position, float heading) = 0;
  virtual void SetLocalMoney(int32_t dollars) = 0;
  virtual void SetServerClock(uint64_t serverMilliseconds) = 0;
  virtual void SetTrafficRole(bool ours) = 0;
  virtual void CollectTrafficCars(std::vector<TrafficCarData>& out) = 0;
  virtual void CollectTrafficPeds(std::vector<TrafficPedData>& out) = 0;
  virtual void SetLocalHealth(float percent) = 0;
  virtual void KillLocalPlayer() = 0;
  virtual void RespawnLocalPlayer(const Vec3& position, float heading, float health) = 0;
  virtual void SetDamageRules(bool invincible, bool regenerates) = 0;
  virtual void GiveLocalWeapon(int32_t weapon, int32_t ammunition) = 0;
  virtual void RemoveLocalWeapon(int32_t weapon) = 0;
  virtual void SetLocalWeaponInHand(int32_t weapon) = 0;
  virtual void SetLocalOption(PlayerOption option, int32_t value) = 0;
  virtual void SetScriptHudHidden(uint32_t hudMask) = 0;
  virtual void PutLocalInVehicle(uint16_t vehicle, int32_t seat, bool animated) = 0;
  virtual void PlayLocalAnimation(const std::string& animation, bool loop) = 0;
  virtual void PlayRemoteAnimation(uint16_t player, const std::string& animation, bool loops) = 0;
  virtual void SetLocalWalkStyle(const std::string& style) = 0;
  virtual void SetRemoteWalkStyle(uint16_t player, const std::string& style) = 0;
  virtual void SetLocalControlStyle(const std::string& style) = 0;
  virtual std::vector<LocalDamageData> TakeLocalDamage() = 0;
  virtual std::vector<RemoteHitData> TakeRemoteHits() = 0;
  virtual std::vector<uint16_t> TakeFightStarts() = 0;
  virtual void StartRemoteMelee(uint16_t player) = 0;
  virtual std::vector<uint32_t> TakeEnteredTrafficCars() = 0;
  virtual void AdoptTrafficCar(uint32_t trafficCar, uint16_t vehicle) = 0;
  virtual void DropTrafficCar(uint32_t trafficCar) = 0;
  virtual std::vector<MeleeActionData> TakeMeleeActions() = 0;
  virtual void PlayRemoteMeleeAction(uint16_t attacker, uint8_t action, float value, uint32_t target) = 0;
  virtual void SyncBlips(std::map<uint32_t, BlipData> blips) = 0;
  virtual std::vector<ShotData> TakeShots() = 0;
  virtual void PlayRemoteShot(uint16_t shooter, const Vec3& from, const Vec3& to) = 0;
  virtual void SetEntityNative(const std::string& target, const std::string& key, const std::string& function,
                               const std::vector<ScriptValue>& arguments) = 0;
  virtual std::vector<VehicleSeatsData> TakeVehicleSeatCounts() = 0;
  virtual void Raycast(const Vec3& from, const Vec3& to, std::function<void(std::optional<RayHit>)> done) = 0;
  virtual void CallNative(const std::string& target, const std::string& function,
                          const std::vector<ScriptValue>& arguments, std::function<void(bool, std::string)> reply) = 0;
  virtual void SetCameraOnPlayer(const Vec3& position, const Vec3& target, float fov) = 0;
  virtual void ResetCamera() = 0;
  virtual bool DebugCommand(const std::string& line, std::function<void(std::string)> reply) = 0;
  virtual IWebLayer* GetWebLayer() = 0;
  virtual bool IsLocalPlayerInWorld() = 0;
  virtual PlayerStateData GetLocalPlayerState() = 0;
  virtual void SpawnRemotePlayer(uint16_t player, const std::string& name, const PlayerStateData& state) = 0;
  virtual void UpdateRemotePlayer(uint16_t player, const PlayerStateData& state) = 0;
  virtual void DespawnRemotePlayer(uint16_t player) = 0;
  virtual void SpawnVehicle(uint16_t vehicle, const std::string& model, const VehicleStateData& state) = 0;
  virtual void UpdateVehicle(uint16_t vehicle, const VehicleStateData& state) = 0;
  virtual void DespawnVehicle(uint16_t vehicle) = 0;
  virtual void SpawnObject(uint16_t object, const std::string& model, const Vec3& position, const Quat& rotation) = 0;
  virtual void MoveObject(uint16_t object, const Vec3& position, const Quat& rotation) = 0;
  virtual void DespawnObject(uint16_t object) = 0;
  virtual bool GetLocalVehicleState(uint16_t& vehicle, VehicleStateData& state) = 0;
  virtual std::optional<Vec3> GetRemotePlayerPosition(uint16_t player) = 0;
  virtual bool GetCamera(CameraData& camera) = 0;
};

}  // namespace qor::client
