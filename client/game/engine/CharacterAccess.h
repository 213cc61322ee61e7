#pragma once
// Guarded engine access to characters (human entities): behaviour, commands, weapons, animations.
// Each returns its failure value when the game faulted and never logs.

#include <cstdint>

#include "client/game/GameTypes.h"

namespace qor::client {

void* GetBehaviourObject(void* character);    // null
void* GetBehaviourState(void* character);     // null
uint32_t GetSelectedWeapon(void* character);  // 0
int32_t GetWalkStyleIndex(void* character);   // -1
bool GiveCharacterCommand(void* character, int kind, void* command);
void* AllocGameObject(size_t size, uintptr_t firstWordOffset);  // null
void* NewMoveCommand();
void* NewStandCommand();
bool IsCommandActive(void* command);
// The move command's target (dx, dy) and facing (fx, fy), its run mode; the stand command's facing.
void SetMoveCommandTarget(void* command, float dx, float dy, uint8_t mode);
void SetMoveCommandTargetAndAim(void* command, float dx, float dy, float fx, float fy, uint8_t mode);
void SetStandCommandDirection(void* command, const Vec3& facing);
bool SetAimTarget(void* character, bool aiming, const Vec3& target);
bool CarCommand(void* character, void* car, int seat, bool enter, bool atOnce);
bool SelectWeaponInHand(void* character, int32_t weapon);
// The game's answer: false when it refuses the fight or the call faults.
bool StartFistFight(void* character, uint32_t targetGameId);
// True when the call ran through; `accepted` is the game's answer.
bool CallStartFistFight(void* character, uint32_t targetGameId, bool& accepted);
bool PlayFistFightMove(void* character, int move, float value);
bool PlayAnimationEx(void* character, const char* name, bool loop, uintptr_t flag, uintptr_t number, float value,
                     float blendIn, float blendOut, GameHandle& handle);
bool PlayAnimation(void* character, const char* name, bool loop, GameHandle& handle);
bool StopAnimation(void* character);
bool IsAnimationDone(void* character);                     // true also without a behaviour object and on a fault
int32_t SetWalkStyle(void* character, const char* style);  // the style index, -1 on refusal or fault
bool SetFightAbility(void* character, int a, int b);
bool TakeItem(void* character, const void* item);
bool SetCharacterState(void* character, int a);
bool SwitchWeapon(void* character);
void ReleaseGameObject(void* object);
bool ReviveCharacter(void* character, float rawHealth);
// The character's weapon fires from `from` to `to`; old receives the value the call changed.
bool FireWeapon(void* character, const Vec3& from, const Vec3& to, float& old);
uintptr_t InventoryAction(int kind, void* controller, void* inventory, int item);  // 0 on a fault
void* AttachBehaviour(void* character, int kind);                                  // null

// The local player operations' fields of a character.
bool ReadDeadFlag(void* character, bool& dead);
void* CarOfCharacter(void* character);  // null on foot or on a fault
bool WriteRawHealth(void* character, float raw);
// The invincible byte, and with it the second protection byte.
bool WriteInvincible(void* character, bool on);
bool ClearProtection(void* character);
bool ReadMovementFlags(void* character, uint32_t& flags);
bool WriteMovementFlags(void* character, uint32_t flags);
// The game's damage function with a message of the game's layout, through its address (and so its detour).
bool DamageCharacter(void* character, void* message);

}  // namespace qor::client
