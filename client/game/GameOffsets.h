#pragma once
// Where the supported game build (PE time stamp 0x5EE8BA60) keeps what the bridge uses, as offsets from the
// executable's base.

#include <cstdint>

namespace qor::client::offsets {

inline constexpr uint32_t kGameTimestamp = 0x5EE8BA60;

// Data
inline constexpr uintptr_t kPlayerVtable = 0x184C060;
inline constexpr uintptr_t kEntityTable = 0x3134818;
inline constexpr uintptr_t kWrapperRegistry = 0x31360F8;
inline constexpr uintptr_t kNameRegistry = 0x1CAF788;
inline constexpr uintptr_t kEntityRegistry = 0x1CAF760;
inline constexpr uintptr_t kDatastore = 0x1CAF7A8;
inline constexpr uintptr_t kModelManager = 0x3137000;
inline constexpr uintptr_t kLuaGlobalMarker = 0x18736D0;
inline constexpr uintptr_t kRayContextVtable = 0x1961410;
inline constexpr uintptr_t kMoveCommandVtable = 0x184BFE0;
inline constexpr uintptr_t kStandCommandVtable = 0x184BFD8;
inline constexpr uintptr_t kCameraManager = 0x1CD5D88;  // its main camera at +0x120

// Functions
inline constexpr uintptr_t kCreateEntity = 0x3A4DE0;
inline constexpr uintptr_t kPlayerUpdate = 0xCC620;
inline constexpr uintptr_t kActivateEntity = 0x3A0520;
inline constexpr uintptr_t kDeactivateEntity = 0x3A5240;
inline constexpr uintptr_t kDestroyEntity = 0x3B7750;
inline constexpr uintptr_t kWrapperLookup = 0x10C7070;
inline constexpr uintptr_t kGameAllocate = 0xAAF00;
inline constexpr uintptr_t kReleaseHandle = 0xB9A50;
inline constexpr uintptr_t kScreenGetter = 0x11E940;
inline constexpr uintptr_t kScreenFade = 0x110250;
inline constexpr uintptr_t kDatastoreSetNumber = 0x3F7D20;
inline constexpr uintptr_t kGameEventsGetter = 0xD01610;
inline constexpr uintptr_t kNewGameEventBuild = 0xCCB0B0;
inline constexpr uintptr_t kModuleManagerGetter = 0x3AEEC0;
inline constexpr uintptr_t kClearCharacterActions = 0xD84A20;
inline constexpr uintptr_t kIsCharacterBusy = 0xD98770;

// Game Lua
inline constexpr uintptr_t kLuaNewState = 0x5CEA50;
inline constexpr uintptr_t kLuaNewStateCaller = 0xA2B918;  // return address inside the script machine
inline constexpr uintptr_t kLuaGetTop = 0x5CB230;
inline constexpr uintptr_t kLuaLoadBuffer = 0x5CD470;
inline constexpr uintptr_t kLuaPCall = 0x5CB600;
inline constexpr uintptr_t kLuaSetTop = 0x5CBF50;
inline constexpr uintptr_t kLuaToLString = 0x5CC130;

}  // namespace qor::client::offsets
