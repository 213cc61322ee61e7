#pragma once
// The game calls of remote characters and their models, each under the engine guard.

#include "client/game/remote/RemotePlayers.h"

namespace qor::client {

class RemoteCharacterEngine : public IRemoteCharacterGame {
 public:
  void* RequestModel(const std::string& path) override;
  void* ModelOfWrapper(void* wrapper) override;
  void ReleaseModelWrapper(void* wrapper) override;
  void* NewMoveCommand() override;
  void* NewStandCommand() override;
  void ReleaseGameObject(void* object) override;
  void* CreateRemoteHuman(const PlayerStateData& at, void* model, SpawnTrace& trace) override;
  bool SetEntityName(void* character, const std::string& name) override;
  void RemoveCharacter(void* character) override;
  bool ReadEntityMatrix(void* entity, float matrix[12]) override;
  void* LocalCharacter() override;
  void* LocalCharacterModel() override;
  void ReleaseHandle(GameHandle& handle) override;
  bool ActivateCharacter(void* character) override;
  bool DeactivateCharacter(void* character) override;
  void* CarOfVehicle(uint16_t vehicle) override;
  uint32_t CarMadeOf(uint16_t vehicle) override;
  bool IsSyncedCar(void* car) override;
  void* SeatHolder(void* car, uint8_t seat) override;
  bool CarCommand(void* character, void* car, uint8_t seat, bool enter, bool atOnce) override;
  void* CarOfCharacter(void* character) override;
  bool IsCharacterBusy(void* character) override;
  bool SetPosition(void* character, const Vec3& position) override;
  bool SetDirection(void* character, const Vec3& direction) override;
  bool SetAimTarget(void* character, bool on, const Vec3& point) override;
  bool ClearCharacterActions(void* character) override;
  bool GiveCharacterCommand(void* character, int kind, void* command) override;
  bool IsCommandActive(void* command) override;
  void SetMoveCommandTarget(void* command, float dx, float dy, uint8_t speed) override;
  void SetMoveCommandTargetAndAim(void* command, float dx, float dy, float fx, float fy, uint8_t speed) override;
  void SetStandCommandDirection(void* command, const Vec3& facing) override;
  int32_t SetWalkStyle(void* character, const std::string& style) override;
  int32_t GetWalkStyleIndex(void* character) override;

  // Remote actions
  bool PlayAnimation(void* character, const std::string& animation, bool loops, GameHandle& handle) override;
  bool StopAnimation(void* character) override;
  bool IsAnimationDone(void* character) override;
  bool GiveWeapon(const std::string& entityName, uint8_t weapon, std::string& error) override;
  bool SelectWeaponInHand(void* character, uint8_t weapon) override;
  uint32_t LocalPlayerGameId() override;
  uint32_t GameIdOf(void* character) override;
  bool StartFistFight(void* character, uint32_t targetGameId) override;
  bool PlayFistFightMove(void* character, uint8_t action, float value) override;
  bool FireWeapon(void* character, const Vec3& from, const Vec3& to) override;
};

}  // namespace qor::client
