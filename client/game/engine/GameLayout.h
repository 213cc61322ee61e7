#pragma once
// How the supported game build lays out the objects the bridge reads and writes: byte offsets of fields from the
// start of their object, sizes and strides. Every field offset of a game object that the bridge uses comes from
// here; the addresses of the game's functions and data are in GameOffsets.h. Fields whose meaning the game keeps
// to itself are named by their offset.

#include <cstddef>
#include <cstdint>

namespace qor::client::layout {

// What the game's CreateEntity takes and an entity group holds as its type.
namespace entityType {
inline constexpr int kHuman = 14;
inline constexpr int kPlayer = 16;  // the local player's character
inline constexpr int kCar = 18;
inline constexpr int kProp = 20;
}  // namespace entityType

// Every entity: a character (a human or the local player), a car or a prop.
namespace entity {
inline constexpr uintptr_t kGameId = 0x24;    // u32
inline constexpr uintptr_t kFlags = 0x28;     // u32, the flag word
inline constexpr uintptr_t kNameHash = 0x30;  // u64, FNV-1a of the entity's name
inline constexpr uintptr_t kFrame = 0x78;     // pointer: the frame, which is also the model the entity wears
inline constexpr uintptr_t kModelId = 0xA0;   // i32, of a car or a prop
// Bits of the flag word. The others' meaning the game keeps; they are named by their value.
inline constexpr uint32_t kFlagActive = 0x1;
inline constexpr uint32_t kFlagReady = 0x20;    // set once the set-up made the entity ready
inline constexpr uint32_t kFlag40 = 0x40;       // cleared on a remote player's character
inline constexpr uint32_t kFlags4800 = 0x4800;  // set on a remote player's character
inline constexpr uint32_t kFlag200 = 0x200;     // set on a new car before its model
}  // namespace entity

namespace frame {
inline constexpr uintptr_t kWorldMatrix = 0x40;  // 3 x 4 f32, row-major, the position in the fourth column
}

// A character: a human entity.
namespace character {
inline constexpr uintptr_t kCar = 0x80;                // pointer: the car it sits in, null on foot
inline constexpr uintptr_t kModelObject = 0x98;        // pointer
inline constexpr uintptr_t kBehaviour = 0xF0;          // pointer: the behaviour object (animations, walk style, cars)
inline constexpr uintptr_t kController = 0xF8;         // pointer: the controller record
inline constexpr uintptr_t kInventory = 0x108;         // pointer: the inventory, which the weapon fires from
inline constexpr uintptr_t kHealth = 0x148;            // f32, raw: 720 is full health
inline constexpr uintptr_t kInvincible = 0x160;        // byte
inline constexpr uintptr_t kDead = 0x161;              // byte, non-zero once dead
inline constexpr uintptr_t kSecondProtection = 0x162;  // byte
inline constexpr uintptr_t kMoveState = 0x3D8;         // byte
inline constexpr uintptr_t kMovementFlags = 0x438;     // u32: what the character is allowed to do
inline constexpr uintptr_t kBehaviourAttach = 0xF18;   // byte, set to 1 when a behaviour is attached to it
// What a revive clears besides the dead byte.
inline constexpr uintptr_t kRevive338 = 0x338;  // u64
inline constexpr uintptr_t kRevive340 = 0x340;  // u64
inline constexpr uintptr_t kRevive34C = 0x34C;  // u32, bits 0-1
inline constexpr uintptr_t kRevive420 = 0x420;  // u64
inline constexpr uintptr_t kRevive430 = 0x430;  // u32, cleared after the game's revive call
}  // namespace character

// A character's model object: made from the model it wears.
namespace modelObject {
inline constexpr uintptr_t kSourceModel = 0x10;  // pointer
}

namespace behaviour {
inline constexpr uintptr_t kState = 0x0;  // pointer: the behaviour state
}

namespace behaviourState {
// A (current, wanted) pair of i32 walk styles for each category, category 0 first.
inline constexpr uintptr_t kWalkStyles = 0x1A0;
inline constexpr uintptr_t kWalkCategories = 4;
inline constexpr uintptr_t kWalkStylePairSize = 8;
inline constexpr uintptr_t kWantedWalkStyle = 4;         // within a pair
inline constexpr uintptr_t kActiveWalkCategory = 0x2E4;  // i32
}  // namespace behaviourState

namespace controller {
// Where the weapon-selection, busy and fist-fight functions take the controller: a part inside the record.
inline constexpr uintptr_t kActions = 0x70;
inline constexpr uintptr_t kFistFightMove = 0x158;  // pointer: the character's fist-fight move record
}  // namespace controller

namespace fistFightMove {
inline constexpr uintptr_t kCharacter = 0x38;  // pointer
inline constexpr uintptr_t kValue = 0x70;      // f32
}  // namespace fistFightMove

namespace inventory {
inline constexpr uintptr_t kSpread = 0x234;        // f32
inline constexpr uintptr_t kWeaponRecord = 0x2B0;  // pointer
inline constexpr uintptr_t kAiming = 0x2E0;        // byte; bit value 2 while aiming
}  // namespace inventory

namespace weaponRecord {
inline constexpr uintptr_t kHeldItem = 0x2C;        // i32, what the game's hold call takes after a use
inline constexpr uintptr_t kSelectedWeapon = 0x58;  // u32
}  // namespace weaponRecord

// The game's reference-counted objects: commands and messages.
namespace gameObject {
inline constexpr uintptr_t kVirtualTable = 0x0;
inline constexpr uintptr_t kReferenceCount = 0x8;  // i32
}  // namespace gameObject

namespace command {
inline constexpr uintptr_t kFlags = 0x18;  // u32
inline constexpr uint32_t kFlagActive = 0x400;
}  // namespace command

namespace moveCommand {
inline constexpr size_t kSize = 112;
inline constexpr uintptr_t kTargetX = 0x38;  // f32 each
inline constexpr uintptr_t kTargetY = 0x3C;
inline constexpr uintptr_t kFacingX = 0x40;
inline constexpr uintptr_t kFacingY = 0x44;
inline constexpr uintptr_t kWord4C = 0x4C;  // f32, 1.0
inline constexpr uintptr_t kSpeed = 0x68;   // i32: 0 walk, 1 run, 2 sprint
}  // namespace moveCommand

namespace standCommand {
inline constexpr size_t kSize = 48;
inline constexpr uintptr_t kFacingX = 0x20;  // f32 each
inline constexpr uintptr_t kFacingY = 0x24;
}  // namespace standCommand

// The command that moves a character in a car (into a seat, out of it, from one to another).
namespace seatCommand {
inline constexpr uintptr_t kFlags = 0x5C;  // byte
inline constexpr uintptr_t kMode = 0x5D;   // byte
// The two modes that move a character on to another seat, and what each becomes for one that must stay put.
inline constexpr uint8_t kModeMove2 = 2;
inline constexpr uint8_t kModeStay0 = 0;
inline constexpr uint8_t kModeMove21 = 21;
inline constexpr uint8_t kModeStay22 = 22;
}  // namespace seatCommand

// The mode the game's car command takes.
namespace carCommand {
inline constexpr int kEnter = 1;
inline constexpr int kLeave = 2;
}  // namespace carCommand

// What a pedestrian's weapon choice is made on.
namespace weaponChoice {
inline constexpr uintptr_t kCharacter = 0x10;  // pointer
}

// The game's damage message, as the kill message fills it (every other byte zero). Of most of its words only
// the value the kill message puts there is known.
namespace damageMessage {
inline constexpr size_t kSize = 256;
inline constexpr uintptr_t kWord08 = 0x08;    // u32 1
inline constexpr uintptr_t kGameId0C = 0x0C;  // u32 each: a game id, the killed character's
inline constexpr uintptr_t kGameId10 = 0x10;
inline constexpr uintptr_t kWord14 = 0x14;    // u32 0x50001
inline constexpr uintptr_t kWord18 = 0x18;    // i32 -1
inline constexpr uintptr_t kWord1C = 0x1C;    // u32 1
inline constexpr uintptr_t kPosition = 0x20;  // three f32: where the character is
inline constexpr uintptr_t kWord34 = 0x34;    // f32 -1
inline constexpr uintptr_t kWord48 = 0x48;    // f32 1
inline constexpr uintptr_t kGameId4C = 0x4C;
inline constexpr uintptr_t kKind = 0x50;  // u32: the kind of damage
}  // namespace damageMessage

namespace car {
inline constexpr uintptr_t kModelDescriptor = 0xA8;  // pointer
inline constexpr uintptr_t kVehicle = 0xE0;          // pointer: the record the engine, velocity and physics calls take
inline constexpr uintptr_t kVelocity = 0x360;        // three f32
inline constexpr uintptr_t kEngine3 = 0x5C8;         // f32
inline constexpr uintptr_t kEngine4 = 0x5CC;         // f32
inline constexpr uintptr_t kEngine2 = 0x5D0;         // f32
inline constexpr uintptr_t kEngine1 = 0x620;         // f32
inline constexpr uintptr_t kEngine1Copy = 0x62C;     // f32, written with engine value 1
inline constexpr uintptr_t kState = 0xA00;           // u32
inline constexpr uint32_t kStateSwitch2 = 0x40;      // of the state word
inline constexpr uintptr_t kSwitches = 0xB7C;        // byte; bits 0-1 are switches 0 and 1
}  // namespace car

namespace carModelDescriptor {
inline constexpr uintptr_t kName = 0x10;  // text pointer
}

// The object a car's seat operation gives.
namespace seat {
inline constexpr uintptr_t kOccupant = 0x8;  // pointer, null when empty
}

// The record the entity table's pointer leads to.
namespace entityTable {
inline constexpr uintptr_t kGroupsBegin = 0x8;  // pointer each: an array of group pointers
inline constexpr uintptr_t kGroupsEnd = 0x10;
}  // namespace entityTable

// The entities of one type.
namespace entityGroup {
inline constexpr uintptr_t kType = 0x14;          // u32
inline constexpr uintptr_t kModel = 0x30;         // pointer: the record of the model the group's entities wear
inline constexpr uintptr_t kEntriesBegin = 0x38;  // pointer each: an array of entries
inline constexpr uintptr_t kEntriesEnd = 0x40;
}  // namespace entityGroup

namespace entityGroupModel {
inline constexpr uintptr_t kKey = 0x10;  // u64: the group's model key
}

namespace entityEntry {
inline constexpr size_t kSize = 16;
inline constexpr uintptr_t kEntity = 0x0;  // pointer
inline constexpr uintptr_t kInUse = 0x8;   // byte
}  // namespace entityEntry

// What the entity-wrapper registry's lookup gives for a name.
namespace entityWrapper {
inline constexpr uintptr_t kEntity = 0x10;  // pointer
}

// The record that the entity registry's pointer leads to.
namespace entityRegistry {
inline constexpr uintptr_t kSetupRecord = 0xA0;  // pointer: the record the set-up call takes
}

namespace modelWrapper {
inline constexpr uintptr_t kModelReady = 0x19;  // byte, set once the traffic-model call gives the model
inline constexpr uintptr_t kPath = 0x20;        // text pointer: the model package's path
}  // namespace modelWrapper

namespace modelRequest {
inline constexpr uintptr_t kState = 0x8;   // i32: 2 loaded, 3 failed
inline constexpr uintptr_t kModel = 0x10;  // pointer, once loaded
}  // namespace modelRequest

// A model's id: the i32 at kId of the record at kInnerRecord of the record at kOuterRecord.
namespace model {
inline constexpr uintptr_t kOuterRecord = 0x20;
inline constexpr uintptr_t kInnerRecord = 0x8;
inline constexpr uintptr_t kId = 0x218;
}  // namespace model

namespace cameraManager {
inline constexpr uintptr_t kCamera = 0x120;  // pointer: the main camera
}

namespace camera {
inline constexpr uintptr_t kMatrix = 0x70;        // 3 x 4 f32; columns right, forward, up and the position
inline constexpr uintptr_t kFieldOfView = 0x174;  // f32, radians
inline constexpr uintptr_t kAspect = 0x178;       // f32
}  // namespace camera

namespace trafficLight {
inline constexpr uintptr_t kEnabled = 0x18;      // byte
inline constexpr uintptr_t kGroup = 0x28;        // pointer
inline constexpr uintptr_t kPhase = 0x34;        // byte
inline constexpr uintptr_t kPhaseCount = 0x35;   // byte
inline constexpr uintptr_t kForcedPhase = 0x36;  // byte, 0xFF when none
inline constexpr uintptr_t kRunning = 0x38;      // byte
inline constexpr uintptr_t kTimer = 0x40;        // i32
inline constexpr uintptr_t kState = 0x48;        // i32; 2 while green
}  // namespace trafficLight

namespace trafficLightGroup {
inline constexpr uintptr_t kPhases = 0x38;      // pointer: an array of phase entries
inline constexpr uintptr_t kPhaseCount = 0x40;  // u16
}  // namespace trafficLightGroup

namespace lightPhase {
inline constexpr size_t kSize = 24;
inline constexpr uintptr_t kLength = 0x2;  // u16: how long the phase is green, in steps of 0.3 s
}  // namespace lightPhase

// The game's SDS slot configuration.
namespace sdsConfig {
inline constexpr uintptr_t kGroupsBegin = 0x8;  // pointer each: an array of groups
inline constexpr uintptr_t kGroupsEnd = 0x10;
}  // namespace sdsConfig

namespace sdsGroup {
inline constexpr size_t kSize = 56;
inline constexpr uintptr_t kEntriesBegin = 0x8;  // pointer each: an array of slot entries
inline constexpr uintptr_t kEntriesEnd = 0x10;
}  // namespace sdsGroup

namespace sdsEntry {
inline constexpr size_t kSize = 16;
inline constexpr uintptr_t kMaximum = 0x2;  // u16: how many the slot holds
inline constexpr uintptr_t kType = 0x4;     // u16: the slot type
}  // namespace sdsEntry

// The object of the game's state getter.
namespace gameState {
inline constexpr uintptr_t kStatesBegin = 0x148;  // pointer each: an array of pointers to state objects
inline constexpr uintptr_t kStatesEnd = 0x150;
}  // namespace gameState

// What the game-events getter gives.
namespace gameEvents {
inline constexpr uintptr_t kQueue = 0x130;  // pointer: the record that takes new events
}

namespace newGameEvent {
inline constexpr size_t kSize = 40;
}

// The object the game attaches to a character as a new behaviour.
namespace attachedBehaviour {
inline constexpr size_t kSize = 240;
}

// A game Lua state and its global record.
namespace luaState {
inline constexpr uintptr_t kGlobalBefore = 8;  // the word this many bytes before the state: the global record
}

namespace luaGlobal {
inline constexpr uintptr_t kMarker = 0x0;      // word: the game's own mark of its Lua
inline constexpr uintptr_t kMainState = 0x70;  // pointer
}  // namespace luaGlobal

// Records the bridge hands to the game whole.

// The ray and the hit of the game's ray function: origin and unit direction; position, surface normal and
// distance along the ray.
struct RayRecord {
  float origin[4];
  float direction[4];
};
struct RayHitRecord {
  float position[4];
  float normal[4];
  float distance;
  float unused[3];
};

// An inventory message: the item the game's take-item call puts into a character's hand.
struct InventoryItem {
  uintptr_t table;
  uint32_t gameId;
  uint32_t kind;
  int32_t slot;
  int32_t amount;
  int32_t weapon;
  uint32_t flag;
};

}  // namespace qor::client::layout
