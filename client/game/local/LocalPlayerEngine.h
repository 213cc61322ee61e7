#pragma once
// The game calls of the local player, each under the engine guard, and what he needs of the synced vehicles and
// the remote players.

#include "client/game/local/LocalPlayer.h"

namespace qor::client {

class RemotePlayers;
class SyncedVehicles;

class LocalPlayerEngine : public ILocalPlayerGame {
 public:
  LocalPlayerEngine(SyncedVehicles& vehicles, RemotePlayers& remote) : vehicles_(vehicles), remote_(remote) {}

  int64_t Now() override;
  void* LocalCharacter() override;
  bool RunLua(const std::string& chunk, std::string& error) override;
  bool RunLuaWithModelPathFormat(const std::string& format, const std::string& chunk, std::string& error) override;
  bool ReadEntityMatrix(void* entity, float matrix[12]) override;
  bool SetPosition(void* character, const Vec3& position) override;
  bool SetDirection(void* character, const Vec3& direction) override;

  bool ReadDeadFlag(void* character, bool& dead) override;
  bool WriteRawHealth(void* character, float raw) override;
  bool WriteInvincible(void* character, bool on) override;
  bool ClearProtection(void* character) override;
  uintptr_t KillMessageVtable() override;
  uint32_t LocalPlayerGameId() override;
  bool DamageCharacter(void* character, void* message) override;
  bool ReviveCharacter(void* character, float raw) override;
  bool ActivateCharacter(void* character) override;
  bool DeactivateCharacter(void* character) override;
  std::vector<std::pair<int32_t, int32_t>> GameStatePairs() override;
  bool SetCharacterState(void* character, int state) override;
  void SetRegenerates(bool on) override;

  uint32_t SelectedWeapon(void* character) override;
  bool SwitchWeapon(void* character) override;
  bool PlayAnimation(void* character, const std::string& animation, bool loop, GameHandle& handle) override;
  bool StopAnimation(void* character) override;
  bool IsAnimationDone(void* character) override;
  void ReleaseHandle(GameHandle& handle) override;
  int32_t SetWalkStyle(void* character, const std::string& style) override;
  int32_t GetWalkStyleIndex(void* character) override;

  bool ReadMovementFlags(void* character, uint32_t& flags) override;
  bool WriteMovementFlags(void* character, uint32_t flags) override;
  bool MovementLimitOn() override;
  bool GameKeyDown(int virtualKey) override;

  void* CarOfCharacter(void* character) override;
  bool ReadsOnFoot(void* character) override;
  bool ClearCharacterActions(void* character) override;
  bool CarCommand(void* character, void* car, int seat, bool enter, bool atOnce) override;
  int32_t VehicleSeatCount(void* car) override;
  bool IsSeatFree(void* car, int32_t seat) override;
  void SetPassengerCar(void* car) override;

  void* CarOfVehicle(uint16_t vehicle) override;
  std::vector<void*> SyncedCars() override;
  void DropCopiesOfLocalLook() override;
  void ApplyRemoteWalkStyles(std::map<uint16_t, WalkStyleState>& styles) override;

 private:
  SyncedVehicles& vehicles_;
  RemotePlayers& remote_;
};

}  // namespace qor::client
