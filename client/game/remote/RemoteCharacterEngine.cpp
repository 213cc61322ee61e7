#include "client/game/remote/RemoteCharacterEngine.h"

#include <algorithm>

#include "client/game/GameDE.h"
#include "client/game/engine/CarAccess.h"
#include "client/game/engine/CharacterAccess.h"
#include "client/game/engine/EngineAccess.h"
#include "client/game/engine/GameLayout.h"
#include "client/game/engine/GameLua.h"
#include "client/game/engine/ModelAccess.h"
#include "client/game/hooks/GameHooks.h"
#include "client/game/local/LocalPlayer.h"
#include "client/game/remote/RemotePlayerRules.h"
#include "shared/Log.h"

namespace qor::client {
namespace {

uintptr_t Address(void* p) { return reinterpret_cast<uintptr_t>(p); }

constexpr int32_t kMaxSeats = 16;

}  // namespace

void* RemoteCharacterEngine::RequestModel(const std::string& path) { return qor::client::RequestModel(path.c_str()); }

void* RemoteCharacterEngine::ModelOfWrapper(void* wrapper) { return qor::client::ModelOfWrapper(wrapper); }

void RemoteCharacterEngine::ReleaseModelWrapper(void* wrapper) { qor::client::ReleaseModelWrapper(wrapper); }

void* RemoteCharacterEngine::NewMoveCommand() { return qor::client::NewMoveCommand(); }

void* RemoteCharacterEngine::NewStandCommand() { return qor::client::NewStandCommand(); }

void RemoteCharacterEngine::ReleaseGameObject(void* object) { qor::client::ReleaseGameObject(object); }

void* RemoteCharacterEngine::CreateRemoteHuman(const PlayerStateData& at, void* model, SpawnTrace& trace) {
  const auto fail = [&trace](void* entity, const char* line) -> void* {
    trace.failure = line;
    return entity != nullptr ? DiscardEntity(entity) : nullptr;
  };
  const auto note = [&trace](std::string line) { trace.lines.push_back(std::move(line)); };
  if (model == nullptr) return fail(nullptr, "[spawn] no model");
  void* entity = CreateEntityOfType(layout::entityType::kHuman);
  if (entity == nullptr) return fail(nullptr, "[spawn] CreateEntity failed");
  note(fmt::format("[spawn] created {:#x}, flags {:#x}", Address(entity), GetEntityFlags(entity)));
  void* ownModel = AllocateModel();
  if (ownModel == nullptr) return fail(entity, "[spawn] AllocateModel failed");
  if (!CloneModel(ownModel, model, "qor_remote_player"))
    return fail(entity, "[spawn] cloning the player model crashed");
  void* entityModel = nullptr;
  if (!SetModel(entity, ownModel, entityModel)) return fail(entity, "[spawn] SetModel crashed");
  note(fmt::format("[spawn] model {:#x} set (entity model {:#x}), flags {:#x}", Address(ownModel), Address(entityModel),
                   GetEntityFlags(entity)));
  if (!InitHuman(entity)) note("[spawn] InitHuman crashed");
  if (!SetupEntity(entity)) return fail(entity, "[spawn] Setup crashed");
  note(fmt::format("[spawn] after Setup flags {:#x}", GetEntityFlags(entity)));
  const uint32_t flags = (GetEntityFlags(entity) & ~layout::entity::kFlag40) | layout::entity::kFlags4800;
  SetEntityFlags(entity, flags);
  if ((flags & layout::entity::kFlagReady) == 0)
    note(fmt::format("[spawn] entity not ready after Setup (flags {:#x})", flags));
  if (!ActivateEntity(entity)) return fail(entity, "[spawn] Activate crashed");
  if (!SetFightAbility(entity, 1, 1)) note("[spawn] SetFightAbility crashed");
  qor::client::SetPosition(entity, at.position);
  qor::client::SetDirection(entity, HeadingToRotation(at.heading));
  note(fmt::format("[spawn] human {:#x} at ({:.2f}, {:.2f}, {:.2f}), flags {:#x}", Address(entity), at.position.x,
                   at.position.y, at.position.z, GetEntityFlags(entity)));
  return entity;
}

bool RemoteCharacterEngine::SetEntityName(void* character, const std::string& name) {
  return qor::client::SetEntityName(character, name);
}

void RemoteCharacterEngine::RemoveCharacter(void* character) {
  DeactivateEntity(character);
  DestroyEntity(character);
}

bool RemoteCharacterEngine::ReadEntityMatrix(void* entity, float matrix[12]) {
  return qor::client::ReadEntityMatrix(entity, matrix);
}

void* RemoteCharacterEngine::LocalCharacter() { return LocalPlayerEntity(); }

// The model the local character wears is the one its model object was made from.
void* RemoteCharacterEngine::LocalCharacterModel() {
  void* character = LocalPlayerEntity();
  if (character == nullptr) return nullptr;
  const uintptr_t modelObject = ReadPtrOrNull(Address(character) + layout::character::kModelObject);
  return modelObject != 0 ? reinterpret_cast<void*>(ReadPtrOrNull(modelObject + layout::modelObject::kSourceModel))
                          : nullptr;
}

void RemoteCharacterEngine::ReleaseHandle(GameHandle& handle) { qor::client::ReleaseHandle(handle); }

bool RemoteCharacterEngine::ActivateCharacter(void* character) { return ActivateEntity(character); }

bool RemoteCharacterEngine::DeactivateCharacter(void* character) { return DeactivateEntity(character); }

void* RemoteCharacterEngine::CarOfVehicle(uint16_t vehicle) {
  GameDE* game = GameDE::Instance();
  return game != nullptr ? game->syncedVehicles().CarOf(vehicle) : nullptr;
}

uint32_t RemoteCharacterEngine::CarMadeOf(uint16_t vehicle) {
  GameDE* game = GameDE::Instance();
  return game != nullptr ? game->syncedVehicles().MadeCarOf(vehicle) : 0;
}

bool RemoteCharacterEngine::IsSyncedCar(void* car) {
  GameDE* game = GameDE::Instance();
  return game != nullptr && game->syncedVehicles().IdOf(car).has_value();
}

void* RemoteCharacterEngine::SeatHolder(void* car, uint8_t seat) {
  // Only the seats the car says it has are asked for.
  if (seat >= std::min(VehicleSeatCount(car), kMaxSeats)) return nullptr;
  if (void* occupant = SeatOccupant(CarSeatObject(car, seat))) return occupant;
  GameDE* game = GameDE::Instance();
  return game != nullptr && game->localPlayer().WalksInto(car, seat) ? LocalPlayerEntity() : nullptr;
}

bool RemoteCharacterEngine::CarCommand(void* character, void* car, uint8_t seat, bool enter, bool atOnce) {
  // The seat comes from the server; the game is never asked for one the car does not have.
  const int32_t seats = VehicleSeatCount(car);
  if (enter && seats > 0 && seat >= seats) return false;
  return qor::client::CarCommand(character, car, seat, enter, atOnce);
}

void* RemoteCharacterEngine::CarOfCharacter(void* character) {
  return reinterpret_cast<void*>(ReadPtrOrNull(Address(character) + layout::character::kCar));
}

bool RemoteCharacterEngine::IsCharacterBusy(void* character) { return qor::client::IsCharacterBusy(character); }

bool RemoteCharacterEngine::SetPosition(void* character, const Vec3& position) {
  return qor::client::SetPosition(character, position);
}

bool RemoteCharacterEngine::SetDirection(void* character, const Vec3& direction) {
  return qor::client::SetDirection(character, direction);
}

bool RemoteCharacterEngine::SetAimTarget(void* character, bool on, const Vec3& point) {
  return qor::client::SetAimTarget(character, on, point);
}

bool RemoteCharacterEngine::ClearCharacterActions(void* character) {
  return qor::client::ClearCharacterActions(character);
}

bool RemoteCharacterEngine::GiveCharacterCommand(void* character, int kind, void* command) {
  return qor::client::GiveCharacterCommand(character, kind, command);
}

bool RemoteCharacterEngine::IsCommandActive(void* command) { return qor::client::IsCommandActive(command); }

void RemoteCharacterEngine::SetMoveCommandTarget(void* command, float dx, float dy, uint8_t speed) {
  qor::client::SetMoveCommandTarget(command, dx, dy, speed);
}

void RemoteCharacterEngine::SetMoveCommandTargetAndAim(void* command, float dx, float dy, float fx, float fy,
                                                       uint8_t speed) {
  qor::client::SetMoveCommandTargetAndAim(command, dx, dy, fx, fy, speed);
}

void RemoteCharacterEngine::SetStandCommandDirection(void* command, const Vec3& facing) {
  qor::client::SetStandCommandDirection(command, facing);
}

int32_t RemoteCharacterEngine::SetWalkStyle(void* character, const std::string& style) {
  return qor::client::SetWalkStyle(character, style.c_str());
}

int32_t RemoteCharacterEngine::GetWalkStyleIndex(void* character) { return qor::client::GetWalkStyleIndex(character); }
// Remote actions

namespace {

// Set while the bridge itself makes a remote character move or fire, cleared whatever the game call did.
class InProgress {
 public:
  explicit InProgress(std::atomic<bool>& flag) : flag_(flag) { flag_ = true; }
  ~InProgress() { flag_ = false; }
  InProgress(const InProgress&) = delete;
  InProgress& operator=(const InProgress&) = delete;

 private:
  std::atomic<bool>& flag_;
};

}  // namespace

bool RemoteCharacterEngine::PlayAnimation(void* character, const std::string& animation, bool loops,
                                          GameHandle& handle) {
  return qor::client::PlayAnimation(character, animation.c_str(), loops, handle);
}

bool RemoteCharacterEngine::StopAnimation(void* character) { return qor::client::StopAnimation(character); }

bool RemoteCharacterEngine::IsAnimationDone(void* character) { return qor::client::IsAnimationDone(character); }

bool RemoteCharacterEngine::GiveWeapon(const std::string& entityName, uint8_t weapon, std::string& error) {
  return RunGameLua(fmt::format("local h = game.entitywrapper:GetEntityByName(\"{0}\") if h and not "
                                "h:InventoryHaveWeapon({1}) then h:InventoryAddWeapon({1}, 500) "
                                "h:InventorySetUnlimitedAmmo(true) end",
                                entityName, weapon),
                    error);
}

bool RemoteCharacterEngine::SelectWeaponInHand(void* character, uint8_t weapon) {
  return qor::client::SelectWeaponInHand(character, weapon);
}

uint32_t RemoteCharacterEngine::LocalPlayerGameId() { return LocalPlayerId(); }

uint32_t RemoteCharacterEngine::GameIdOf(void* character) {
  uint32_t id = 0;
  return SafeRead32(Address(character) + layout::entity::kGameId, &id) ? id : 0;
}

bool RemoteCharacterEngine::StartFistFight(void* character, uint32_t targetGameId) {
  return qor::client::StartFistFight(character, targetGameId);
}

bool RemoteCharacterEngine::PlayFistFightMove(void* character, uint8_t action, float value) {
  InProgress replaying(g_playingRemoteMove);
  return qor::client::PlayFistFightMove(character, action, value);
}

bool RemoteCharacterEngine::FireWeapon(void* character, const Vec3& from, const Vec3& to) {
  InProgress replaying(g_firingRemoteWeapon);
  float old = 0;
  return qor::client::FireWeapon(character, from, to, old);
}

}  // namespace qor::client
