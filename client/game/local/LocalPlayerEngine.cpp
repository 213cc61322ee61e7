#include "client/game/local/LocalPlayerEngine.h"

#include <windows.h>

#include <cstring>

#include "client/game/BridgeState.h"
#include "client/game/GameDE.h"
#include "client/game/InputCaptureFlag.h"
#include "client/game/engine/CarAccess.h"
#include "client/game/engine/CharacterAccess.h"
#include "client/game/engine/EngineAccess.h"
#include "client/game/engine/EngineGuard.h"
#include "client/game/engine/GameBase.h"
#include "client/game/engine/GameLayout.h"
#include "client/game/engine/GameLua.h"
#include "client/game/engine/GameOffsets.h"
#include "client/game/remote/RemotePlayers.h"

namespace qor::client {

int64_t LocalPlayerEngine::Now() { return SteadyNow(); }

void* LocalPlayerEngine::LocalCharacter() { return LocalPlayerEntity(); }

bool LocalPlayerEngine::RunLua(const std::string& chunk, std::string& error) { return RunGameLua(chunk, error); }

bool LocalPlayerEngine::RunLuaWithModelPathFormat(const std::string& format, const std::string& chunk,
                                                  std::string& error) {
  char* bytes = GameAddress<char>(offsets::kModelPathFormat);
  DWORD protection = 0;
  if (!VirtualProtect(bytes, kModelPathFormatBytes, PAGE_READWRITE, &protection)) {
    error = "can't change the model path";
    return false;
  }
  char saved[kModelPathFormatBytes];
  const char* path = format.c_str();
  // Saved apart from the copy: a copy that faults partway must still get the game's own text back.
  const bool savedOk = Guarded([&] { std::memcpy(saved, bytes, kModelPathFormatBytes); });
  const bool swapped = savedOk && Guarded([&] { std::memcpy(bytes, path, format.size() + 1); });
  bool ok = false;
  if (swapped) {
    ok = RunGameLua(chunk, error);
  } else {
    error = "can't change the model path";
  }
  // The game's own text and protection come back whatever the copy or the chunk did.
  if (savedOk) Guarded([&] { std::memcpy(bytes, saved, kModelPathFormatBytes); });
  DWORD ignored = 0;
  VirtualProtect(bytes, kModelPathFormatBytes, protection, &ignored);
  return ok;
}

bool LocalPlayerEngine::ReadEntityMatrix(void* entity, float matrix[12]) {
  return qor::client::ReadEntityMatrix(entity, matrix);
}

bool LocalPlayerEngine::SetPosition(void* character, const Vec3& position) {
  return qor::client::SetPosition(character, position);
}

bool LocalPlayerEngine::SetDirection(void* character, const Vec3& direction) {
  return qor::client::SetDirection(character, direction);
}

bool LocalPlayerEngine::ReadDeadFlag(void* character, bool& dead) { return qor::client::ReadDeadFlag(character, dead); }

bool LocalPlayerEngine::WriteRawHealth(void* character, float raw) {
  return qor::client::WriteRawHealth(character, raw);
}

bool LocalPlayerEngine::WriteInvincible(void* character, bool on) {
  return qor::client::WriteInvincible(character, on);
}

bool LocalPlayerEngine::ClearProtection(void* character) { return qor::client::ClearProtection(character); }

uintptr_t LocalPlayerEngine::KillMessageVtable() { return GameBase() + offsets::kKillMessageVtable; }

uint32_t LocalPlayerEngine::LocalPlayerGameId() { return LocalPlayerId(); }

bool LocalPlayerEngine::DamageCharacter(void* character, void* message) {
  return qor::client::DamageCharacter(character, message);
}

bool LocalPlayerEngine::ReviveCharacter(void* character, float raw) {
  return qor::client::ReviveCharacter(character, raw);
}

bool LocalPlayerEngine::ActivateCharacter(void* character) { return ActivateEntity(character); }

bool LocalPlayerEngine::DeactivateCharacter(void* character) { return DeactivateEntity(character); }

std::vector<std::pair<int32_t, int32_t>> LocalPlayerEngine::GameStatePairs() {
  void* state = GetGameStateObject();
  if (state == nullptr) return {};
  return ReadStatePairs(state);
}

bool LocalPlayerEngine::SetCharacterState(void* character, int state) {
  return qor::client::SetCharacterState(character, state);
}

void LocalPlayerEngine::SetRegenerates(bool on) { Bridge().regenerates = on; }

uint32_t LocalPlayerEngine::SelectedWeapon(void* character) { return GetSelectedWeapon(character); }

bool LocalPlayerEngine::SwitchWeapon(void* character) { return qor::client::SwitchWeapon(character); }

bool LocalPlayerEngine::PlayAnimation(void* character, const std::string& animation, bool loop, GameHandle& handle) {
  return qor::client::PlayAnimation(character, animation.c_str(), loop, handle);
}

bool LocalPlayerEngine::StopAnimation(void* character) { return qor::client::StopAnimation(character); }

bool LocalPlayerEngine::IsAnimationDone(void* character) { return qor::client::IsAnimationDone(character); }

void LocalPlayerEngine::ReleaseHandle(GameHandle& handle) { qor::client::ReleaseHandle(handle); }

int32_t LocalPlayerEngine::SetWalkStyle(void* character, const std::string& style) {
  return qor::client::SetWalkStyle(character, style.c_str());
}

int32_t LocalPlayerEngine::GetWalkStyleIndex(void* character) { return qor::client::GetWalkStyleIndex(character); }

bool LocalPlayerEngine::ReadMovementFlags(void* character, uint32_t& flags) {
  return qor::client::ReadMovementFlags(character, flags);
}

bool LocalPlayerEngine::WriteMovementFlags(void* character, uint32_t flags) {
  return qor::client::WriteMovementFlags(character, flags);
}

bool LocalPlayerEngine::MovementLimitOn() { return Bridge().movementLimit.load(); }

// Keys count only while the game window is in front and the overlay leaves them to the game.
bool LocalPlayerEngine::GameKeyDown(int virtualKey) {
  if (IsInputCaptured()) return false;
  HWND front = GetForegroundWindow();
  DWORD process = 0;
  if (front == nullptr || GetWindowThreadProcessId(front, &process) == 0 || process != GetCurrentProcessId())
    return false;
  return (GetAsyncKeyState(virtualKey) & 0x8000) != 0;
}

void* LocalPlayerEngine::CarOfCharacter(void* character) { return qor::client::CarOfCharacter(character); }

bool LocalPlayerEngine::ReadsOnFoot(void* character) {
  uintptr_t sitsIn = 0;
  return SafeReadPtr(reinterpret_cast<uintptr_t>(character) + layout::character::kCar, sitsIn) && sitsIn == 0;
}

bool LocalPlayerEngine::ClearCharacterActions(void* character) { return qor::client::ClearCharacterActions(character); }

bool LocalPlayerEngine::CarCommand(void* character, void* car, int seat, bool enter, bool atOnce) {
  return qor::client::CarCommand(character, car, seat, enter, atOnce);
}

int32_t LocalPlayerEngine::VehicleSeatCount(void* car) { return qor::client::VehicleSeatCount(car); }

bool LocalPlayerEngine::IsSeatFree(void* car, int32_t seat) {
  void* object = CarSeatObject(car, seat);
  // A remote character told into the seat holds it while it walks to the door.
  return object != nullptr && SeatOccupant(object) == nullptr && !remote_.ClaimsSeat(car, seat);
}

void LocalPlayerEngine::SetPassengerCar(void* car) { Bridge().localPassengerCar = car; }

void* LocalPlayerEngine::CarOfVehicle(uint16_t vehicle) { return vehicles_.CarOf(vehicle); }

std::vector<void*> LocalPlayerEngine::SyncedCars() {
  std::vector<void*> cars;
  for (const auto& [id, car] : vehicles_.Cars())
    if (car != nullptr) cars.push_back(car);
  return cars;
}

void LocalPlayerEngine::DropCopiesOfLocalLook() { remote_.DropCopiesOfLocalLook(); }

void LocalPlayerEngine::ApplyRemoteWalkStyles(std::map<uint16_t, WalkStyleState>& styles) {
  remote_.ApplyWalkStyles(styles);
}

}  // namespace qor::client
