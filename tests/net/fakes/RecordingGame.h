#pragma once
// A game that records what the client does to it, and the script host's and presence's sides.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "client/game/IGame.h"
#include "client/game/ScriptValue.h"
#include "client/net/NetClient.h"
#include "client/net/PresenceSink.h"
#include "client/net/ScriptListener.h"
#include "tests/support/NullGame.h"

namespace qor::test {

inline client::NetClientOptions ClockOptions(std::function<int64_t()> clock) {
  client::NetClientOptions options;
  options.steadyClock = std::move(clock);
  return options;
}

// Compact text of script values: nil, true, 7, "text", {k=v,...}.
std::string DescribeValues(const std::vector<ScriptValue>& values);

// Writes down each call that changes the game as one line of text, keeps the calls that answer later for the test
// to answer, and answers what the client asks from fields the test sets.
class RecordingGame : public NullGame {
 public:
  struct NativeCall {
    std::string target, function;
    std::vector<ScriptValue> args;
    std::function<void(bool, std::string)> reply;
  };
  std::vector<std::string> calls;
  std::vector<NativeCall> natives;
  std::vector<std::function<void(std::optional<RayHit>)>> rays;
  uint8_t edition = 2;
  bool inWorld = false;
  PlayerStateData local;
  std::optional<CameraData> camera;
  // Where each remote character stands: a spawned player where the server put it, or where the test puts it.
  std::map<uint16_t, Vec3> characters;

  uint8_t GetEdition() override { return edition; }
  void ApplyWorldSettings(const WorldSettings& settings) override;
  void SetLocalSkin(const std::string& model) override;
  void SetRemoteSkin(uint16_t player, const std::string& model) override;
  void SetLocalPosition(const Vec3& position, float heading) override;
  void SetLocalMoney(int32_t dollars) override;
  void SetServerClock(uint64_t serverMilliseconds) override;
  void SetTrafficRole(bool ours) override;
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
  void StartRemoteMelee(uint16_t player) override;
  void AdoptTrafficCar(uint32_t trafficCar, uint16_t vehicle) override;
  void DropTrafficCar(uint32_t trafficCar) override;
  void PlayRemoteMeleeAction(uint16_t attacker, uint8_t action, float value, uint32_t target) override;
  void SyncBlips(std::map<uint32_t, BlipData> blips) override;
  void PlayRemoteShot(uint16_t shooter, const Vec3& from, const Vec3& to) override;
  void SetEntityNative(const std::string& target, const std::string& key, const std::string& function,
                       const std::vector<ScriptValue>& arguments) override;
  void Raycast(const Vec3& from, const Vec3& to, std::function<void(std::optional<RayHit>)> done) override;
  void CallNative(const std::string& target, const std::string& function, const std::vector<ScriptValue>& arguments,
                  std::function<void(bool, std::string)> reply) override;
  void SetCameraOnPlayer(const Vec3& position, const Vec3& target, float time) override;
  void ResetCamera() override;
  bool IsLocalPlayerInWorld() override { return inWorld; }
  PlayerStateData GetLocalPlayerState() override { return local; }
  void SpawnRemotePlayer(uint16_t player, const std::string& name, const PlayerStateData& state) override;
  void UpdateRemotePlayer(uint16_t player, const PlayerStateData& state) override;
  void DespawnRemotePlayer(uint16_t player) override;
  void SpawnVehicle(uint16_t vehicle, const std::string& model, const VehicleStateData& state) override;
  void UpdateVehicle(uint16_t vehicle, const VehicleStateData& state) override;
  void DespawnVehicle(uint16_t vehicle) override;
  void SpawnObject(uint16_t object, const std::string& model, const Vec3& position, const Quat& rotation) override;
  void MoveObject(uint16_t object, const Vec3& position, const Quat& rotation) override;
  void DespawnObject(uint16_t object) override;
  std::optional<Vec3> GetRemotePlayerPosition(uint16_t player) override;
  bool GetCamera(CameraData& out) override;
};

// Records the script host's side, into the same list of lines when given one.
class RecordingListener : public client::ScriptListener {
 public:
  explicit RecordingListener(std::vector<std::string>* out) : out_(out) {}
  void OnResourceStart(const std::string& resource, const std::vector<File>& files) override;
  void OnResourceStop(const std::string& resource) override;
  void OnServerEvent(const std::string& resource, const std::string& event,
                     const std::vector<ScriptValue>& args) override;
  void OnStopAll() override;
  void OnLocalEvent(const std::string& event, const std::vector<ScriptValue>& args) override;

 private:
  std::vector<std::string>* out_;
};

class RecordingPresence : public client::PresenceSink {
 public:
  explicit RecordingPresence(std::vector<std::string>* out) : out_(out) {}
  void SetActivity(const DiscordActivity& activity) override;
  void ClearActivity() override;
  DiscordActivity last;

 private:
  std::vector<std::string>* out_;
};

}  // namespace qor::test
