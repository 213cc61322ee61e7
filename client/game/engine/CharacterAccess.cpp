#include "client/game/engine/CharacterAccess.h"

#include <cstring>

#include "client/game/GameCall.h"
#include "client/game/engine/EngineAccess.h"
#include "client/game/engine/EngineGuard.h"
#include "client/game/engine/GameLayout.h"
#include "client/game/engine/GameOffsets.h"

namespace qor::client {
namespace {

void* Controller(void* character) { return FieldAt<void*>(character, layout::character::kController); }

void WriteMoveTarget(void* command, float dx, float dy, float fx, float fy, uint8_t mode) {
  Guarded([&] {
    FieldAt<float>(command, layout::moveCommand::kTargetX) = dx;
    FieldAt<float>(command, layout::moveCommand::kTargetY) = dy;
    FieldAt<float>(command, layout::moveCommand::kFacingX) = fx;
    FieldAt<float>(command, layout::moveCommand::kFacingY) = fy;
    FieldAt<float>(command, layout::moveCommand::kWord4C) = 1.0f;
    FieldAt<int32_t>(command, layout::moveCommand::kSpeed) = mode;
  });
}

}  // namespace

void* GetBehaviourObject(void* character) {
  return reinterpret_cast<void*>(ReadPtrOrNull(reinterpret_cast<uintptr_t>(character) + layout::character::kBehaviour));
}

void* GetBehaviourState(void* character) {
  void* behaviour = GetBehaviourObject(character);
  return behaviour != nullptr ? reinterpret_cast<void*>(
                                    ReadPtrOrNull(reinterpret_cast<uintptr_t>(behaviour) + layout::behaviour::kState))
                              : nullptr;
}

uint32_t GetSelectedWeapon(void* character) {
  uint32_t weapon = 0;
  return Guarded([&] {
    void* inventory = FieldAt<void*>(character, layout::character::kInventory);
    weapon = FieldAt<uint32_t>(FieldAt<void*>(inventory, layout::inventory::kWeaponRecord),
                               layout::weaponRecord::kSelectedWeapon);
  })
             ? weapon
             : 0;
}

int32_t GetWalkStyleIndex(void* character) {
  void* state = GetBehaviourState(character);
  int32_t index = -1;
  if (state == nullptr) return -1;
  if (!Guarded([&] {
        if (FieldAt<int32_t>(state, layout::behaviourState::kActiveWalkCategory) == 0)
          index = FieldAt<int32_t>(state, layout::behaviourState::kWalkStyles);
      }))
    return -1;
  return index;
}

bool GiveCharacterCommand(void* character, int kind, void* command) {
  return Guarded([&] {
    ++FieldAt<int32_t>(command, layout::gameObject::kReferenceCount);
    CallGame<uintptr_t>(offsets::kAddCommand, character, kind, command);
  });
}

void* AllocGameObject(size_t size, uintptr_t firstWordOffset) {
  void* object = GameAllocate(size);
  if (object == nullptr) return nullptr;
  const bool ok = Guarded([&] {
    std::memset(object, 0, size);
    FieldAt<uintptr_t>(object, layout::gameObject::kVirtualTable) = GameBase() + firstWordOffset;
    FieldAt<int32_t>(object, layout::gameObject::kReferenceCount) = 1;
  });
  return ok ? object : nullptr;
}

void* NewMoveCommand() { return AllocGameObject(layout::moveCommand::kSize, offsets::kMoveCommandVtable); }
void* NewStandCommand() { return AllocGameObject(layout::standCommand::kSize, offsets::kStandCommandVtable); }

bool IsCommandActive(void* command) {
  uint32_t flags = 0;
  return command != nullptr && SafeRead32(reinterpret_cast<uintptr_t>(command) + layout::command::kFlags, &flags) &&
         (flags & layout::command::kFlagActive) != 0;
}

void SetMoveCommandTarget(void* command, float dx, float dy, uint8_t mode) {
  WriteMoveTarget(command, dx, dy, dx, dy, mode);
}

void SetMoveCommandTargetAndAim(void* command, float dx, float dy, float fx, float fy, uint8_t mode) {
  WriteMoveTarget(command, dx, dy, fx, fy, mode);
}

void SetStandCommandDirection(void* command, const Vec3& facing) {
  Guarded([&] {
    FieldAt<float>(command, layout::standCommand::kFacingX) = facing.x;
    FieldAt<float>(command, layout::standCommand::kFacingY) = facing.y;
  });
}

bool SetAimTarget(void* character, bool aiming, const Vec3& target) {
  return Guarded([&] { CallGame<uintptr_t>(offsets::kSetAimTarget, character, aiming, &target); });
}

bool CarCommand(void* character, void* car, int seat, bool enter, bool atOnce) {
  GameHandle handle;
  const bool ok = Guarded([&] {
    void* behaviour = FieldAt<void*>(character, layout::character::kBehaviour);
    handle.words[0] =
        CallGame<uintptr_t>(offsets::kCarCommand, behaviour, car,
                            enter ? layout::carCommand::kEnter : layout::carCommand::kLeave, enter ? seat : 0, atOnce);
  });
  ReleaseHandle(handle);
  return ok;
}

bool SelectWeaponInHand(void* character, int32_t weapon) {
  const int32_t passed = weapon >= 7 ? weapon + 10 : weapon;
  if (!Guarded([&] {
        CallGame<uintptr_t>(offsets::kSelectWeapon,
                            reinterpret_cast<uintptr_t>(Controller(character)) + layout::controller::kActions, passed);
      }))
    return false;
  return GetSelectedWeapon(character) == static_cast<uint32_t>(weapon);
}

bool CallStartFistFight(void* character, uint32_t targetGameId, bool& accepted) {
  accepted = false;
  bool answer = false;
  if (!Guarded([&] {
        answer = CallGame<bool>(offsets::kStartFistFight,
                                reinterpret_cast<uintptr_t>(Controller(character)) + layout::controller::kActions,
                                targetGameId, 1);
      }))
    return false;
  accepted = answer;
  return true;
}

bool StartFistFight(void* character, uint32_t targetGameId) {
  bool accepted = false;
  return CallStartFistFight(character, targetGameId, accepted) && accepted;
}

bool PlayFistFightMove(void* character, int move, float value) {
  return Guarded([&] {
    void* controller = Controller(character);
    FieldAt<float>(FieldAt<void*>(controller, layout::controller::kFistFightMove), layout::fistFightMove::kValue) =
        value;
    CallGame<uintptr_t>(offsets::kPlayFistFightMove,
                        reinterpret_cast<uintptr_t>(controller) + layout::controller::kActions, move);
  });
}

bool PlayAnimationEx(void* character, const char* name, bool loop, uintptr_t flag, uintptr_t number, float value,
                     float blendIn, float blendOut, GameHandle& handle) {
  ReleaseHandle(handle);
  GameHandle made;
  const bool ok = Guarded([&] {
    void* behaviour = FieldAt<void*>(character, layout::character::kBehaviour);
    CallGame<uintptr_t>(offsets::kPlayAnimation, behaviour, &made, name, loop ? 1u : 0u, flag, number, value, blendIn,
                        blendOut);
  });
  if (ok) handle = made;
  return ok;
}

bool PlayAnimation(void* character, const char* name, bool loop, GameHandle& handle) {
  return PlayAnimationEx(character, name, loop, 0, 0, 0.0f, 0.3f, 0.3f, handle);
}

bool StopAnimation(void* character) {
  return Guarded(
      [&] { CallGame<uintptr_t>(offsets::kStopAnimation, FieldAt<void*>(character, layout::character::kBehaviour)); });
}

bool IsAnimationDone(void* character) {
  void* behaviour = GetBehaviourObject(character);
  if (behaviour == nullptr) return true;
  bool done = true;
  return Guarded([&] { done = CallGame<bool>(offsets::kIsAnimationDone, behaviour); }) ? done : true;
}

int32_t SetWalkStyle(void* character, const char* style) {
  int32_t index = -1;
  const bool ok = Guarded([&] {
    void* behaviour = FieldAt<void*>(character, layout::character::kBehaviour);
    if (!CallGame<bool>(offsets::kSetWalkStyle, behaviour, "common", style)) return;
    void* state = FieldAt<void*>(behaviour, layout::behaviour::kState);
    CallGame<uintptr_t>(offsets::kApplyWalkStyle, state, 1, 0);
    index = FieldAt<int32_t>(state, layout::behaviourState::kWalkStyles + layout::behaviourState::kWantedWalkStyle);
  });
  return ok ? index : -1;
}

bool SetFightAbility(void* character, int a, int b) {
  return Guarded([&] {
    CallGame<uintptr_t>(offsets::kSetFightAbility, FieldAt<void*>(character, layout::character::kBehaviour), a, b);
  });
}

bool TakeItem(void* character, const void* item) {
  return Guarded([&] { CallGame<uintptr_t>(offsets::kTakeItem, character, item, 0); });
}

bool SetCharacterState(void* character, int a) {
  return Guarded([&] { CallGame<uintptr_t>(offsets::kSetCharacterState, character, a); });
}

bool SwitchWeapon(void* character) {
  return Guarded([&] { CallGame<uintptr_t>(offsets::kSwitchWeapon, character, 4, 0, 0.0f); });
}

void ReleaseGameObject(void* object) {
  if (object == nullptr) return;
  Guarded([&] {
    if (--FieldAt<int32_t>(object, layout::gameObject::kReferenceCount) == 0) CallSlot<uintptr_t>(object, 0, 1);
  });
}

bool ReviveCharacter(void* character, float rawHealth) {
  if (!ClearCharacterActions(character)) return false;
  const bool cleared = Guarded([&] {
    FieldAt<float>(character, layout::character::kHealth) = rawHealth;
    FieldAt<uint8_t>(character, layout::character::kDead) = 0;
    FieldAt<uint64_t>(character, layout::character::kRevive338) = 0;
    FieldAt<uint64_t>(character, layout::character::kRevive340) = 0;
    FieldAt<uint32_t>(character, layout::character::kRevive34C) &= ~3u;
    FieldAt<uint64_t>(character, layout::character::kRevive420) = 0;
    CallGame<uintptr_t>(offsets::kReviveBegin, character);
    FieldAt<uint32_t>(character, layout::character::kRevive430) = 0;
  });
  if (!cleared || !SetCharacterState(character, 1)) return false;
  // Without a game state object there is nothing to set; only a fault fails the revive.
  bool faulted = false;
  GetGameStateObject(&faulted);
  return !faulted;
}

bool FireWeapon(void* character, const Vec3& from, const Vec3& to, float& old) {
  float previous = 0;
  const bool ok = Guarded([&] {
    void* inventory = FieldAt<void*>(character, layout::character::kInventory);
    float& spread = FieldAt<float>(inventory, layout::inventory::kSpread);
    previous = spread;
    if (!(spread < 0)) spread = -1.0f;
    CallGame<uintptr_t>(offsets::kWeaponFire, inventory, &from, &to);
  });
  if (ok) old = previous;
  return ok;
}

uintptr_t InventoryAction(int kind, void* controller, void* inventory, int item) {
  uintptr_t result = 0;
  const bool ok = Guarded([&] {
    if (kind == 5) {
      CallGame<uintptr_t>(offsets::kSelectWeapon, controller, item, 1);
      result = 1;
      return;
    }
    result = CallGame<uintptr_t>(offsets::kInventoryUse, inventory, item, 0);
    if (kind == 4 && result != 0)
      CallGame<uintptr_t>(offsets::kInventoryHold, controller,
                          FieldAt<int32_t>(FieldAt<void*>(inventory, layout::inventory::kWeaponRecord),
                                           layout::weaponRecord::kHeldItem));
  });
  return ok ? result : 0;
}

void* AttachBehaviour(void* character, int kind) {
  void* object = GameAllocate(layout::attachedBehaviour::kSize);
  if (object == nullptr) return nullptr;
  const bool ok = Guarded([&] {
    uint8_t* flag = &FieldAt<uint8_t>(character, layout::character::kBehaviourAttach);
    *flag = 1;
    CallGame<uintptr_t>(offsets::kBehaviourMake, object, character, kind, flag);
    CallGame<uintptr_t>(offsets::kBehaviourAttach, character, object);
  });
  return ok ? object : nullptr;
}

// The local player operations' fields of a character and its car's seats.

bool ReadDeadFlag(void* character, bool& dead) {
  uint8_t flag = 0;
  if (!SafeRead8(reinterpret_cast<uintptr_t>(character) + layout::character::kDead, flag)) return false;
  dead = flag != 0;
  return true;
}

void* CarOfCharacter(void* character) {
  return reinterpret_cast<void*>(ReadPtrOrNull(reinterpret_cast<uintptr_t>(character) + layout::character::kCar));
}

bool WriteRawHealth(void* character, float raw) {
  return Guarded([&] { FieldAt<float>(character, layout::character::kHealth) = raw; });
}

bool WriteInvincible(void* character, bool on) {
  return Guarded([&] { FieldAt<uint8_t>(character, layout::character::kInvincible) = on ? 1 : 0; });
}

bool ClearProtection(void* character) {
  return Guarded([&] {
    FieldAt<uint8_t>(character, layout::character::kInvincible) = 0;
    FieldAt<uint8_t>(character, layout::character::kSecondProtection) = 0;
  });
}

bool ReadMovementFlags(void* character, uint32_t& flags) {
  return SafeRead32(reinterpret_cast<uintptr_t>(character) + layout::character::kMovementFlags, &flags);
}

bool WriteMovementFlags(void* character, uint32_t flags) {
  return Guarded([&] { FieldAt<uint32_t>(character, layout::character::kMovementFlags) = flags; });
}

bool DamageCharacter(void* character, void* message) {
  return Guarded([&] { CallGame<uintptr_t>(offsets::kDoDamage, character, message); });
}

}  // namespace qor::client
