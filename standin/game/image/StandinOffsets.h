#pragma once
// Where the supported game build keeps what the stand-in imitates: offsets from the image base of the game's
// functions and data, and the fields of its objects that are named. The stand-in keeps its own copy of these
// values rather than the client's, so that a wrong value on either side shows as a failing test.

#include <cstddef>
#include <cstdint>

namespace qor::standin {

inline constexpr uint32_t kPeTimestamp = 0x5EE8BA60;

// Data.
inline constexpr uintptr_t kPlayerVtable = 0x184C060;
inline constexpr uintptr_t kEntityTable = 0x3134818;
inline constexpr uintptr_t kWrapperRegistry = 0x31360F8;
inline constexpr uintptr_t kNameRegistry = 0x1CAF788;
inline constexpr uintptr_t kEntityRegistry = 0x1CAF760;
inline constexpr uintptr_t kDatastore = 0x1CAF7A8;
inline constexpr uintptr_t kCameraManager = 0x1CD5D88;  // holds a pointer
inline constexpr uintptr_t kModelManager = 0x3137000;   // the manager object itself lives there
inline constexpr uintptr_t kLuaGlobalMarker = 0x18736D0;
inline constexpr uintptr_t kRayContextVtable = 0x1961410;
inline constexpr uintptr_t kMoveCommandVtable = 0x184BFE0;
inline constexpr uintptr_t kStandCommandVtable = 0x184BFD8;
inline constexpr uintptr_t kKillMessageVtable = 0x186DAC0;
inline constexpr uintptr_t kModelPathFormat = 0x186FD78;
inline constexpr size_t kModelPathFormatBytes = 24;
inline constexpr uintptr_t kHumanTableHolder = 0x2FF0000;
inline constexpr uintptr_t kScriptMachineCall = 0xA2B90F;  // sub rsp; call lua_newstate; (0xA2B918) add rsp; ret

// Functions.
inline constexpr uintptr_t kRegistrySetup = 0x3E9350;
inline constexpr uintptr_t kCarPhysicsReset = 0x310150;
inline constexpr uintptr_t kCarSetEngine2 = 0x4BE760;
inline constexpr uintptr_t kCarSetVelocity = 0x4C0C70;
inline constexpr uintptr_t kCarSetFlag[3] = {0x4BC160, 0x4BF2A0, 0x4B9660};
inline constexpr uintptr_t kCarCommand = 0xDC64D0;
inline constexpr uintptr_t kRequestModelInSlot = 0xC7C950;
inline constexpr uintptr_t kRequestModelByPath = 0xC7D600;
inline constexpr uintptr_t kModelOfWrapper = 0xC824B0;
inline constexpr uintptr_t kReleaseModelWrapper = 0x3EF140;
inline constexpr uintptr_t kModelGetter = 0x6EC830;
inline constexpr uintptr_t kCloneSource = 0x6D5570;
inline constexpr uintptr_t kCloneName = 0x71F280;
inline constexpr uintptr_t kCloneFinish = 0x702510;
inline constexpr uintptr_t kAddCommand = 0xD7D810;
inline constexpr uintptr_t kSetAimTarget = 0xDD1DA0;
inline constexpr uintptr_t kSetFightAbility = 0xDCD0C0;
inline constexpr uintptr_t kClearCharacterActions = 0xD84A20;
inline constexpr uintptr_t kWeaponFire = 0xBF590;
inline constexpr uintptr_t kSelectWeapon = 0xDDC370;
inline constexpr uintptr_t kIsCharacterBusy = 0xD98770;
inline constexpr uintptr_t kStartFistFight = 0xD98CB0;
inline constexpr uintptr_t kPlayFistFightMove = 0xD98760;
inline constexpr uintptr_t kFistFightMoves = 0xD87E70;
inline constexpr uintptr_t kPlayAnimation = 0xDCC680;
inline constexpr uintptr_t kStopAnimation = 0xDCCCF0;
inline constexpr uintptr_t kIsAnimationDone = 0xDCC660;
inline constexpr uintptr_t kSwitchWeapon = 0xBC4D0;
inline constexpr uintptr_t kReviveBegin = 0xD84BD0;
inline constexpr uintptr_t kSetCharacterState = 0xC9C70;
inline constexpr uintptr_t kGameStateGetter = 0x297EE0;
inline constexpr uintptr_t kGameStateSet = 0x297D00;
inline constexpr uintptr_t kSetWalkStyle = 0xD80470;
inline constexpr uintptr_t kApplyWalkStyle = 0xD80550;
inline constexpr uintptr_t kPhysicsRay = 0x13F9D10;
inline constexpr uintptr_t kDoDamage = 0xC00B0;
inline constexpr uintptr_t kHumanDoDamage = 0xD93B80;
inline constexpr uintptr_t kCreateEntity = 0x3A4DE0;
inline constexpr uintptr_t kPlayerUpdate = 0xCC620;
inline constexpr uintptr_t kActivateEntity = 0x3A0520;
inline constexpr uintptr_t kDeactivateEntity = 0x3A5240;
inline constexpr uintptr_t kDestroyEntity = 0x3B7750;
inline constexpr uintptr_t kWrapperLookup = 0x10C7070;
inline constexpr uintptr_t kScreenGetter = 0x11E940;
inline constexpr uintptr_t kScreenFade = 0x110250;
inline constexpr uintptr_t kReleaseHandle = 0xB9A50;
inline constexpr uintptr_t kDatastoreSetNumber = 0x3F7D20;
inline constexpr uintptr_t kGameAllocate = 0xAAF00;
inline constexpr uintptr_t kNewGameEventBuild = 0xCCB0B0;
inline constexpr uintptr_t kGameEventsGetter = 0xD01610;
inline constexpr uintptr_t kModuleManagerGetter = 0x3AEEC0;
inline constexpr uintptr_t kModuleRegistration = 0x3B9F00;
inline constexpr uintptr_t kStartGame = 0x1561F0;
inline constexpr uintptr_t kGameOver = 0x1607B0;
inline constexpr uintptr_t kSdsSlotConfig = 0x3F0640;
inline constexpr uintptr_t kHealthRegeneration = 0xD0E30;
inline constexpr uintptr_t kTrafficLights = 0xE375C0;
inline constexpr uintptr_t kSeatMoves = 0xD8B0D0;
inline constexpr uintptr_t kItemsInHands = 0xDCD080;
inline constexpr uintptr_t kHandsEmptied = 0xBE9C0;
inline constexpr uintptr_t kPedWeaponChoice = 0xDBD570;
inline constexpr uintptr_t kPedWeaponChoice2 = 0xDBDD10;
inline constexpr uintptr_t kIsVariableExist = 0x3C7B60;
inline constexpr uintptr_t kGetVariableType = 0x3C7BE0;
inline constexpr uintptr_t kGetNumber = 0x3C7F30;
inline constexpr uintptr_t kLuaNewState = 0x5CEA50;
inline constexpr uintptr_t kLuaGetTop = 0x5CB230;
inline constexpr uintptr_t kLuaLoadBuffer = 0x5CD470;
inline constexpr uintptr_t kLuaPCall = 0x5CB600;
inline constexpr uintptr_t kLuaSetTop = 0x5CBF50;
inline constexpr uintptr_t kLuaToLString = 0x5CC130;

// What an entity group holds as its type.
namespace entityType {
inline constexpr uint32_t kHuman = 14;
inline constexpr uint32_t kPlayer = 16;
inline constexpr uint32_t kCar = 18;
inline constexpr uint32_t kProp = 20;
}  // namespace entityType

// Bit of an entity's flag word: set once the entity is set up.
inline constexpr uint32_t kEntityReady = 0x20;
// Bit of a command's flag word: set while it runs.
inline constexpr uint32_t kCommandActive = 0x400;

inline constexpr uintptr_t kCarDescriptor = 0xA8;  // of a car: its model descriptor
inline constexpr uintptr_t kSeatOccupant = 0x8;    // of a seat object

namespace camera {
inline constexpr uintptr_t kOfManager = 0x120;  // the main camera, in the manager
inline constexpr uintptr_t kMatrix = 0x70;
inline constexpr uintptr_t kFieldOfView = 0x174;
inline constexpr uintptr_t kAspect = 0x178;
}  // namespace camera

}  // namespace qor::standin
