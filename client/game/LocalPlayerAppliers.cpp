// The local player's per-tick steps: they finish or keep up what the local player operations started, apply the
// movement limit and let the player get into a synced car as a passenger. Logic thread, world ready.

#include <windows.h>

#include "client/game/BridgeState.h"
#include "client/game/CarAccess.h"
#include "client/game/CharacterAccess.h"
#include "client/game/EngineAccess.h"
#include "client/game/GameDE.h"
#include "client/game/GameLayout.h"
#include "client/game/InputCaptureFlag.h"
#include "client/game/RemotePlayers.h"
#include "shared/Log.h"

namespace qor::client {
namespace {

constexpr int64_t kWalkStylePassNs = 250'000'000;
constexpr float kPassengerReach = 4.0f;
constexpr int kPassengerKey = 0x47;  // G
constexpr int32_t kDeathStateStep = 122;

// Keys count only while the game window is in front and the overlay leaves them to the game.
bool GameKeyDown(int key) {
  if (IsInputCaptured()) return false;
  HWND front = GetForegroundWindow();
  DWORD process = 0;
  if (front == nullptr || GetWindowThreadProcessId(front, &process) == 0 || process != GetCurrentProcessId())
    return false;
  return (GetAsyncKeyState(key) & 0x8000) != 0;
}

std::optional<Vec3> PositionOf(void* entity) {
  float m[12];
  if (entity == nullptr || !ReadEntityMatrix(entity, m)) return std::nullopt;
  return Vec3{m[3], m[7], m[11]};
}

}  // namespace

void GameDE::ApplyInvincibility() {
  void* character = LocalPlayerEntity();
  if (character == nullptr) return;
  bool dead = false;
  ReadDeadFlag(character, dead);
  if (!dead) {
    WriteInvincible(character, invincible.load());
    return;
  }
  // The game's death sequence is held at its last step until the server respawns us.
  void* state = GetGameStateObject();
  if (state == nullptr) return;
  const std::vector<std::pair<int32_t, int32_t>> pairs = ReadStatePairs(state);
  if (!pairs.empty() && pairs.back().first == kDeathStateStep) SetCharacterState(character, 1);
}

void GameDE::HoldLocalWeapon() {
  void* character = LocalPlayerEntity();
  if (character == nullptr || weaponToHold.Peek().weapon == 0) return;
  int32_t weapon = 0;
  switch (weaponToHold.Step(GetSelectedWeapon(character), weapon)) {
    case HoldAction::Switch:
      SwitchWeapon(character);
      return;
    case HoldAction::GiveUp:
      LogFormat("[client] can't take weapon {} in hand (not in the inventory?)", weapon);
      return;
    case HoldAction::Nothing:
    case HoldAction::Done:
      return;
  }
}

void GameDE::EndLocalAnimation() {
  void* character = LocalPlayerEntity();
  if (character == nullptr || !localAnimationPlaying || !IsAnimationDone(character)) return;
  ReleaseHandle(localAnimationHandle);
  RunLocalPlayerLua("p:LockControlsToPlayAnim(false)", "animation");
  localAnimationPlaying = false;
}

void GameDE::ApplyRemoteWalkStyles(int64_t now) {
  if (now - lastWalkStylePass < kWalkStylePassNs) return;
  lastWalkStylePass = now;
  void* character = LocalPlayerEntity();
  ApplyWalkStyleWith(
      localWalkStyle, character, [&](const std::string& style) { return SetWalkStyle(character, style.c_str()); },
      [&] { return GetWalkStyleIndex(character); });
  remote->ApplyWalkStyles(remoteWalkStyles);
}

void GameDE::ApplyMovementLimit(int64_t now) {
  void* character = LocalPlayerEntity();
  uint32_t current = 0;
  if (character == nullptr || !ReadMovementFlags(character, current)) return;
  const bool onFoot = CarOfCharacter(character) == nullptr;
  const std::optional<uint32_t> flags =
      StepMovementLimit(movementLimit, current, GameKeyDown(VK_SHIFT), onFoot, Bridge().movementLimit.load(), now);
  if (flags) WriteMovementFlags(character, *flags);
}

void GameDE::GetInAsPassenger() {
  const bool down = GameKeyDown(kPassengerKey);
  const bool pressed = down && !passengerKeyDown;
  passengerKeyDown = down;
  if (!pressed) return;
  void* character = LocalPlayerEntity();
  uintptr_t sitsIn = 0;
  if (character == nullptr || !SafeReadPtr(reinterpret_cast<uintptr_t>(character) + layout::character::kCar, sitsIn) ||
      sitsIn != 0)
    return;
  const std::optional<Vec3> here = PositionOf(character);
  if (!here) return;
  std::vector<void*> cars;
  for (const auto& [id, car] : SyncedVehicleCars())
    if (car != nullptr) cars.push_back(car);
  std::vector<std::optional<Vec3>> places;
  for (void* car : cars) places.push_back(PositionOf(car));
  const std::optional<size_t> nearest = NearestWithin(places, *here, kPassengerReach);
  if (!nearest) return;
  void* car = cars[*nearest];
  const std::optional<int32_t> seat = FirstFreeSeat(VehicleSeatCount(car), [car](int32_t index) {
    void* object = CarSeatObject(car, index);
    return object != nullptr && SeatOccupant(object) == nullptr;
  });
  if (!seat) return;
  LogFormat("[client] getting in as a passenger (seat {})", *seat);
  GetIntoCar(car, *seat, true);
}

void GameDE::FinishGettingIn(int64_t now) {
  void* character = LocalPlayerEntity();
  void* carNow = character != nullptr ? CarOfCharacter(character) : nullptr;
  if (getInCar != nullptr) {
    const bool done = getInLeaving ? carNow == nullptr : carNow == getInCar;
    if (!done && now < getInDeadline) return;
    getInCar = nullptr;
    getInLeaving = false;
    // A frozen player stays locked after the move.
    if (!frozen) RunLocalPlayerLua("p:LockControls(false)", "getting in");
  }
  if (carNow == nullptr) Bridge().localPassengerCar = nullptr;
}

}  // namespace qor::client
