#pragma once
// A game bridge that does nothing, and the only test fake that spells out every IGame call: the others derive
// from it and override only what they watch.

#include "client/game/IGame.h"
#include "client/game/ScriptValue.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace qor::test {

class NullGame : public client::IGame {
 public:
  client::IWebLayer* web = nullptr;

  uint8_t GetEdition() override { return 2; }
  void LoadConfig(const std::wstring& settingsFile) override {}
  bool Install(FrameCallback onFrame) override { return true; }
  void OnRenderFrame() override {}
  void ApplyWorldSettings(const WorldSettings& settings) override {}
  void SetLocalSkin(const std::string& model) override {}
  void SetRemoteSkin(uint16_t player, const std::string& model) override {}
  void SetLocalPosition(const Vec3& position, float heading) override {}
  void SetLocalMoney(int32_t dollars) override {}
  void SetServerClock(uint64_t serverMilliseconds) override {}
  void SetTrafficRole(bool ours) override {}
  void CollectTrafficCars(std::vector<TrafficCarData>& out) override {}
  void CollectTrafficPeds(std::vector<TrafficPedData>& out) override {}
  void SetLocalHealth(float percent) override {}
  void KillLocalPlayer() override {}
  void RespawnLocalPlayer(const Vec3& position, float heading, float health) override {}
  void SetDamageRules(bool invincible, bool regenerates) override {}
  void GiveLocalWeapon(int32_t weapon, int32_t ammunition) override {}
  void RemoveLocalWeapon(int32_t weapon) override {}
  void SetLocalWeaponInHand(int32_t weapon) override {}
  void SetLocalOption(PlayerOption option, int32_t value) override {}
  void SetScriptHudHidden(uint32_t hudMask) override {}
  void PutLocalInVehicle(uint16_t vehicle, int32_t seat, bool animated) override {}
  void PlayLocalAnimation(const std::string& animation, bool loop) override {}
  void PlayRemoteAnimation(uint16_t player, const std::string& animation, bool loops) override {}
  void SetLocalWalkStyle(const std::string& style) override {}
  void SetRemoteWalkStyle(uint16_t player, const std::string& style) override {}
  void SetLocalControlStyle(const std::string& style) override {}
  std::vector<LocalDamageData> TakeLocalDamage() override { return {}; }
  std::vector<RemoteHitData> TakeRemoteHits() override { return {}; }
  std::vector<uint16_t> TakeFightStarts() override { return {}; }
  void StartRemoteMelee(uint16_t player) override {}
  std::vector<uint32_t> TakeEnteredTrafficCars() override { return {}; }
  void AdoptTrafficCar(uint32_t trafficCar, uint16_t vehicle) override {}
  void DropTrafficCar(uint32_t trafficCar) override {}
  std::vector<MeleeActionData> TakeMeleeActions() override { return {}; }
  void PlayRemoteMeleeAction(uint16_t attacker, uint8_t action, float value, uint32_t target) override {}
  void SyncBlips(std::map<uint32_t, BlipData> blips) override {}
  std::vector<ShotData> TakeShots() override { return {}; }
  void PlayRemoteShot(uint16_t shooter, const Vec3& from, const Vec3& to) override {}
  void SetEntityNative(const std::string& target, const std::string& key, const std::string& function,
                       const std::vector<ScriptValue>& arguments) override {}
  std::vector<VehicleSeatsData> TakeVehicleSeatCounts() override { return {}; }
  void Raycast(const Vec3& from, const Vec3& to, std::function<void(std::optional<RayHit>)> done) override {}
  void CallNative(const std::string& target, const std::string& function, const std::vector<ScriptValue>& arguments,
                  std::function<void(bool, std::string)> reply) override {}
  void SetCameraOnPlayer(const Vec3& position, const Vec3& target, float fov) override {}
  void ResetCamera() override {}
  // Every line that reached the debug commands.
  std::vector<std::string> debugCommandLines;
  bool DebugCommand(const std::string& line, std::function<void(std::string)> reply) override {
    debugCommandLines.push_back(line);
    return false;
  }
  client::IWebLayer* GetWebLayer() override { return web; }
  bool IsLocalPlayerInWorld() override { return false; }
  PlayerStateData GetLocalPlayerState() override { return {}; }
  void SpawnRemotePlayer(uint16_t player, const std::string& name, const PlayerStateData& state) override {}
  void UpdateRemotePlayer(uint16_t player, const PlayerStateData& state) override {}
  void DespawnRemotePlayer(uint16_t player) override {}
  void SpawnVehicle(uint16_t vehicle, const std::string& model, const VehicleStateData& state) override {}
  void UpdateVehicle(uint16_t vehicle, const VehicleStateData& state) override {}
  void DespawnVehicle(uint16_t vehicle) override {}
  void SpawnObject(uint16_t object, const std::string& model, const Vec3& position, const Quat& rotation) override {}
  void MoveObject(uint16_t object, const Vec3& position, const Quat& rotation) override {}
  void DespawnObject(uint16_t object) override {}
  bool GetLocalVehicleState(uint16_t& vehicle, VehicleStateData& state) override { return false; }
  std::optional<Vec3> GetRemotePlayerPosition(uint16_t player) override { return std::nullopt; }
  bool GetCamera(CameraData& camera) override { return false; }
};

}  // namespace qor::test

#pragma GCC diagnostic pop
