#pragma once
// Where the supported game build keeps what the stand-in imitates: offsets from the image base of the game's
// functions and data, and the fields of its objects. The stand-in keeps its own copy of these values rather
// than the client's, so that a wrong value on either side shows as a failing test.

#include <cstddef>
#include <cstdint>

namespace qor::standin {

inline constexpr uint32_t kPeTimestamp = 0x5EE8BA60;
// Where an image keeps its NT headers' offset, and the time stamp within those headers.
inline constexpr uintptr_t kNtHeadersOffset = 0x3C;
inline constexpr uintptr_t kNtTimestamp = 0x8;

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

// Bits of an entity's flag word: it counts only while active; ready once it is set up.
inline constexpr uint32_t kEntityActive = 0x1;
inline constexpr uint32_t kEntityReady = 0x20;
// Bit of a command's flag word: set while it runs.
inline constexpr uint32_t kCommandActive = 0x400;

// The fields below are offsets into the object named by their namespace.

// The entity table's record: the begin and end of its array of type-group pointers.
namespace entityTable {
inline constexpr uintptr_t kGroupsBegin = 0x8;
inline constexpr uintptr_t kGroupsEnd = 0x10;
}  // namespace entityTable

// A type group: its entity type, its record of a per-group value, and its array of 16-byte entries.
namespace group {
inline constexpr uintptr_t kType = 0x14;
inline constexpr uintptr_t kValueRecord = 0x30;
inline constexpr uintptr_t kEntriesBegin = 0x38;
inline constexpr uintptr_t kEntriesEnd = 0x40;
inline constexpr uintptr_t kValue = 0x10;  // of the value record
inline constexpr uintptr_t kEntryBytes = 16;
inline constexpr uintptr_t kEntryEntity = 0x0;  // of an entry
inline constexpr uintptr_t kEntryInUse = 0x8;
}  // namespace group

namespace entity {
inline constexpr uintptr_t kGameId = 0x24;
inline constexpr uintptr_t kFlags = 0x28;
inline constexpr uintptr_t kNameHash = 0x30;
inline constexpr uintptr_t kFrame = 0x78;
inline constexpr uintptr_t kModelObject = 0x98;
inline constexpr uintptr_t kModelId = 0xA0;
inline constexpr uintptr_t kRotation = 0x210;  // the game's rotation form, kept as given
}  // namespace entity

namespace frame {
inline constexpr uintptr_t kMatrix = 0x40;
}  // namespace frame

// The stand-in's own bookkeeping, in the part of its entity block that the game does not use.
namespace block {
inline constexpr uintptr_t kWrapper = 0xB00;  // the entity's wrapper lives inside its block
inline constexpr uintptr_t kName = 0xC00;     // 64 bytes
inline constexpr uintptr_t kType = 0xC40;
inline constexpr uintptr_t kPropRegistered = 0xC48;  // the registry set the prop up
}  // namespace block

// An entity wrapper.
namespace wrapper {
inline constexpr uintptr_t kEntity = 0x10;
}  // namespace wrapper

namespace character {
inline constexpr uintptr_t kCar = 0x80;  // the car it sits in, null on foot
inline constexpr uintptr_t kBehaviour = 0xF0;
inline constexpr uintptr_t kController = 0xF8;
inline constexpr uintptr_t kInventory = 0x108;
inline constexpr uintptr_t kHealth = 0x148;  // raw units
inline constexpr uintptr_t kInvincible = 0x160;
inline constexpr uintptr_t kDead = 0x161;
inline constexpr uintptr_t kProtection = 0x162;  // the game's second protection byte
inline constexpr uintptr_t kCommand = 0x300;     // the stand-in's record of the command it runs
inline constexpr uintptr_t kAimTarget = 0x310;   // the stand-in's record of the aim target being on
inline constexpr uintptr_t kMoveState = 0x3D8;
inline constexpr uintptr_t kMovementPermission = 0x438;
}  // namespace character

// A character's controller record.
namespace controller {
inline constexpr uintptr_t kFistFight = 0x70;  // what the fist-fight move call is given
inline constexpr uintptr_t kFightRecord = 0x158;
}  // namespace controller

// The record at the controller's fight record: a fist-fight move.
namespace fightRecord {
inline constexpr uintptr_t kCharacter = 0x38;
inline constexpr uintptr_t kValue = 0x70;
}  // namespace fightRecord

namespace inventory {
inline constexpr uintptr_t kFireValue = 0x234;  // set to -1 for a weapon fire unless negative
inline constexpr uintptr_t kWeaponRecord = 0x2B0;
inline constexpr uintptr_t kAiming = 0x2E0;  // bit value 2: aiming
}  // namespace inventory

namespace weaponRecord {
inline constexpr uintptr_t kSwitchValue = 0x2C;  // handed on with the controller after an item is used
inline constexpr uintptr_t kSelectedWeapon = 0x58;
}  // namespace weaponRecord

// A character's behaviour state.
namespace behaviourState {
inline constexpr uintptr_t kWalkStyleIndex = 0x1A0;  // an i32 pair for each category from here
inline constexpr uintptr_t kStyleIndex = 0x1A4;
inline constexpr uintptr_t kActiveCategory = 0x2E4;  // the walk style index counts only in category 0
}  // namespace behaviourState

// A move command.
namespace command {
inline constexpr uintptr_t kReferenceCount = 0x8;
inline constexpr uintptr_t kFlags = 0x18;
inline constexpr uintptr_t kTargetX = 0x38;
inline constexpr uintptr_t kTargetY = 0x3C;
inline constexpr uintptr_t kMoveMode = 0x68;
}  // namespace command

namespace car {
inline constexpr uintptr_t kDescriptor = 0xA8;  // its model descriptor
inline constexpr uintptr_t kPhysics = 0xE0;     // the record the physics calls are made on
inline constexpr uintptr_t kColours = 0x230;    // two bytes
inline constexpr uintptr_t kVelocity = 0x360;
inline constexpr uintptr_t kEngine3 = 0x5C8;
inline constexpr uintptr_t kEngine4 = 0x5CC;
inline constexpr uintptr_t kEngine2 = 0x5D0;
inline constexpr uintptr_t kEngine1 = 0x620;
inline constexpr uintptr_t kEngine1Copy = 0x62C;
inline constexpr uintptr_t kFlagWord = 0xA00;  // bit 6 of it is car flag bit 2
inline constexpr uintptr_t kFlagByte = 0xB7C;  // bits 0-1 are car flag bits 0-1
}  // namespace car

namespace seat {
inline constexpr uintptr_t kOccupant = 0x8;
}  // namespace seat

namespace descriptor {
inline constexpr uintptr_t kName = 0x10;
}  // namespace descriptor

// The entity registry: its car setup record.
namespace registry {
inline constexpr uintptr_t kSetupRecord = 0xA0;
}  // namespace registry

// A model wrapper: loaded while its byte is set; its object (a traffic model's object is its path text).
namespace modelWrapper {
inline constexpr uintptr_t kLoaded = 0x19;
inline constexpr uintptr_t kObject = 0x20;
inline constexpr size_t kPathBytes = 0x40;
}  // namespace modelWrapper

// A model object: its source model and its name (64 bytes).
namespace modelObject {
inline constexpr uintptr_t kSource = 0x10;
inline constexpr uintptr_t kName = 0x20;
}  // namespace modelObject

// A car model: its model id at kModelId of the record at kRecord of the record at kInner.
namespace carModel {
inline constexpr uintptr_t kInner = 0x20;
inline constexpr uintptr_t kRecord = 0x8;
inline constexpr uintptr_t kModelId = 0x218;
}  // namespace carModel

// A car model request: its state and, once loaded, its model.
namespace modelRequest {
inline constexpr uintptr_t kState = 0x8;
inline constexpr uintptr_t kModel = 0x10;
}  // namespace modelRequest

// The game's damage message.
namespace message {
inline constexpr uintptr_t kAmount = 0x8;  // the stand-in's own
inline constexpr uintptr_t kType = 0x10;
inline constexpr uintptr_t kAttacker = 0x14;
}  // namespace message

// The game's kill message (256 bytes). Its other fields have given values but no settled meaning: its check
// names them by offset.
namespace killMessage {
inline constexpr uintptr_t kAttacker = 0x0C;
inline constexpr uintptr_t kPosition = 0x20;
inline constexpr uintptr_t kDamageKind = 0x50;
}  // namespace killMessage

// The game state: its pointer array.
namespace gameState {
inline constexpr uintptr_t kListBegin = 0x148;
inline constexpr uintptr_t kListEnd = 0x150;
}  // namespace gameState

// The game-events getter's object: its record that new events are posted through.
namespace gameEvents {
inline constexpr uintptr_t kRecord = 0x130;
}  // namespace gameEvents

// The script machine's global object: its Lua state.
namespace scriptGlobal {
inline constexpr uintptr_t kLuaState = 0x70;
}  // namespace scriptGlobal

// The SDS slot configuration and its group: the begin and end of an array; a 16-byte entry of the group's array.
namespace sds {
inline constexpr uintptr_t kBegin = 0x8;
inline constexpr uintptr_t kEnd = 0x10;
inline constexpr uintptr_t kEntryMaximum = 0x2;   // u16
inline constexpr uintptr_t kEntrySlotType = 0x4;  // u16
}  // namespace sds

namespace camera {
inline constexpr uintptr_t kOfManager = 0x120;  // the main camera, in the manager
inline constexpr uintptr_t kMatrix = 0x70;
inline constexpr uintptr_t kFieldOfView = 0x174;
inline constexpr uintptr_t kAspect = 0x178;
}  // namespace camera

}  // namespace qor::standin
