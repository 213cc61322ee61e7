#pragma once
// Where the supported game build (PE time stamp 0x5EE8BA60) keeps what the bridge uses, as offsets from the
// executable's base. Every game address of the bridge comes from here; how the game lays out its objects is in
// GameLayout.h.

#include <cstdint>

namespace qor::client::offsets {

inline constexpr uint32_t kGameTimestamp = 0x5EE8BA60;

// Data
inline constexpr uintptr_t kPlayerVtable = 0x184C060;
inline constexpr uintptr_t kEntityTable = 0x3134818;       // holds a pointer
inline constexpr uintptr_t kWrapperRegistry = 0x31360F8;   // holds a pointer
inline constexpr uintptr_t kNameRegistry = 0x1CAF788;      // holds a pointer
inline constexpr uintptr_t kEntityRegistry = 0x1CAF760;    // holds a pointer
inline constexpr uintptr_t kDatastore = 0x1CAF7A8;         // holds a pointer
inline constexpr uintptr_t kMainCameraHolder = 0x1CD5D88;  // holds a pointer
inline constexpr uintptr_t kModelManager = 0x3137000;      // the manager object itself
inline constexpr uintptr_t kLuaGlobalMarker = 0x18736D0;
inline constexpr uintptr_t kRayContextVtable = 0x1961410;
inline constexpr uintptr_t kMoveCommandVtable = 0x184BFE0;
inline constexpr uintptr_t kStandCommandVtable = 0x184BFD8;

// Entity life
inline constexpr uintptr_t kCreateEntity = 0x3A4DE0;
inline constexpr uintptr_t kActivateEntity = 0x3A0520;
inline constexpr uintptr_t kDeactivateEntity = 0x3A5240;
inline constexpr uintptr_t kDestroyEntity = 0x3B7750;
inline constexpr uintptr_t kWrapperLookup = 0x10C7070;
inline constexpr uintptr_t kEntityById = 0x3E92A0;
inline constexpr uintptr_t kWrapperById = 0x10C6E60;
inline constexpr uintptr_t kRegistrySetup = 0x3E9350;
inline constexpr uintptr_t kCarPhysicsReset = 0x310150;
inline constexpr uintptr_t kGameAllocate = 0xAAF00;
inline constexpr uintptr_t kReleaseHandle = 0xB9A50;

// Characters
inline constexpr uintptr_t kClearCharacterActions = 0xD84A20;
inline constexpr uintptr_t kAddCommand = 0xD7D810;
inline constexpr uintptr_t kSetAimTarget = 0xDD1DA0;
inline constexpr uintptr_t kCarCommand = 0xDC64D0;
inline constexpr uintptr_t kSelectWeapon = 0xDDC370;
inline constexpr uintptr_t kIsCharacterBusy = 0xD98770;
inline constexpr uintptr_t kStartFistFight = 0xD98CB0;
inline constexpr uintptr_t kPlayFistFightMove = 0xD98760;
inline constexpr uintptr_t kPlayAnimation = 0xDCC680;
inline constexpr uintptr_t kStopAnimation = 0xDCCCF0;
inline constexpr uintptr_t kIsAnimationDone = 0xDCC660;
inline constexpr uintptr_t kSetWalkStyle = 0xD80470;
inline constexpr uintptr_t kApplyWalkStyle = 0xD80550;
inline constexpr uintptr_t kSetFightAbility = 0xDCD0C0;
inline constexpr uintptr_t kReviveBegin = 0xD84BD0;
inline constexpr uintptr_t kSetCharacterState = 0xC9C70;
inline constexpr uintptr_t kGameStateGetter = 0x297EE0;
inline constexpr uintptr_t kGameStateSet = 0x297D00;
inline constexpr uintptr_t kWeaponFire = 0xBF590;
inline constexpr uintptr_t kTakeItem = 0x3B8E60;
inline constexpr uintptr_t kInventoryUse = 0xC1070;
inline constexpr uintptr_t kInventoryHold = 0xD83FF0;
inline constexpr uintptr_t kBehaviourMake = 0x1037600;
inline constexpr uintptr_t kBehaviourAttach = 0xE2F900;
inline constexpr uintptr_t kSwitchWeapon = 0xBC4D0;

// Cars
inline constexpr uintptr_t kCarSetEngine2 = 0x4BE760;
inline constexpr uintptr_t kCarSetVelocity = 0x4C0C70;
inline constexpr uintptr_t kCarSetFlag0 = 0x4BC160;
inline constexpr uintptr_t kCarSetFlag1 = 0x4BF2A0;
inline constexpr uintptr_t kCarSetFlag2 = 0x4B9660;

// Models
inline constexpr uintptr_t kRequestModelInSlot = 0xC7C950;
inline constexpr uintptr_t kRequestModelByPath = 0xC7D600;
inline constexpr uintptr_t kTrafficModels = 0xC824B0;
inline constexpr uintptr_t kReleaseModelWrapper = 0x3EF140;
inline constexpr uintptr_t kModelObjectGetter = 0x6EC830;
inline constexpr uintptr_t kCloneModelSource = 0x6D5570;
inline constexpr uintptr_t kCloneModelName = 0x71F280;
inline constexpr uintptr_t kCloneModelFinish = 0x702510;

// World and game
inline constexpr uintptr_t kScreenGetter = 0x11E940;
inline constexpr uintptr_t kScreenFade = 0x110250;
inline constexpr uintptr_t kDatastoreSetNumber = 0x3F7D20;
inline constexpr uintptr_t kGameEventsGetter = 0xD01610;
inline constexpr uintptr_t kNewGameEventBuild = 0xCCB0B0;
inline constexpr uintptr_t kModuleManagerGetter = 0x3AEEC0;
inline constexpr uintptr_t kPhysicsRay = 0x13F9D10;

// Debug commands
inline constexpr uintptr_t kInventoryItemTable = 0x184C440;  // virtual table of a game inventory item

// Hooked only
inline constexpr uintptr_t kPlayerUpdate = 0xCC620;
inline constexpr uintptr_t kGameOver = 0x1607B0;
inline constexpr uintptr_t kHealthRegeneration = 0xD0E30;
inline constexpr uintptr_t kTrafficLights = 0xE375C0;
inline constexpr uintptr_t kSdsSlotConfig = 0x3F0640;
inline constexpr uintptr_t kSeatMoves = 0xD8B0D0;
inline constexpr uintptr_t kItemsInHands = 0xDCD080;
inline constexpr uintptr_t kHandsEmptied = 0xBE9C0;
inline constexpr uintptr_t kPedWeaponChoice = 0xDBD570;
inline constexpr uintptr_t kPedWeaponChoice2 = 0xDBDD10;
inline constexpr uintptr_t kFistFightMoves = 0xD87E70;
inline constexpr uintptr_t kHumanDoDamage = 0xD93B80;
inline constexpr uintptr_t kDoDamage = 0xC00B0;
inline constexpr uintptr_t kStartGame = 0x1561F0;
inline constexpr uintptr_t kIsVariableExist = 0x3C7B60;
inline constexpr uintptr_t kGetVariableType = 0x3C7BE0;
inline constexpr uintptr_t kGetNumber = 0x3C7F30;
inline constexpr uintptr_t kModuleRegistration = 0x3B9F00;

// Local player operations
inline constexpr uintptr_t kKillMessageVtable = 0x186DAC0;
inline constexpr uintptr_t kModelPathFormat = 0x186FD78;  // 24 bytes: "/sds/player/%s.sds"

// A car's seats and colours (virtual operations of the car)
inline constexpr int kCarSeatCountSlot = 57;   // () -> i32
inline constexpr int kCarSeatObjectSlot = 59;  // (seat index) -> seat object or null
inline constexpr int kCarColourSlot = 50;      // (colour index 0 or 1) -> i32

// Game Lua
inline constexpr uintptr_t kLuaNewState = 0x5CEA50;
inline constexpr uintptr_t kLuaNewStateCaller = 0xA2B918;  // return address inside the script machine
inline constexpr uintptr_t kLuaGetTop = 0x5CB230;
inline constexpr uintptr_t kLuaLoadBuffer = 0x5CD470;
inline constexpr uintptr_t kLuaPCall = 0x5CB600;
inline constexpr uintptr_t kLuaSetTop = 0x5CBF50;
inline constexpr uintptr_t kLuaToLString = 0x5CC130;

}  // namespace qor::client::offsets
