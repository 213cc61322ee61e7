#pragma once
// Guarded engine access: every read of game memory and every call into the game goes through one of these.
// None of them logs; each returns its failure value when the game faulted.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "client/game/GameTypes.h"

namespace qor::client {

// Guarded reads
bool SafeRead8(uintptr_t address, uint8_t& out);
bool SafeRead32(uintptr_t address, void* out4);  // a u32, i32 or f32
bool SafeReadPtr(uintptr_t address, uintptr_t& out);
bool SafeReadVec3(uintptr_t address, Vec3& out);
bool SafeRead48(uintptr_t address, float out[12]);
uintptr_t ReadPtrOrNull(uintptr_t address);
// Guarded write of one 32-bit word.
bool SafeWrite32(uintptr_t address, uint32_t value);
// A NUL-terminated game text of at most maxLength bytes; false when it faulted or didn't end in time.
bool SafeReadCString(const char* text, size_t maxLength, std::string& out);
// The first maxLength bytes of a game text, or all of it when shorter; empty when null or unreadable.
std::string ReadGameTextPrefix(const char* text, size_t maxLength);
uint32_t GetEntityFlags(void* entity);  // 0 on a fault
void* GetEntityFrame(void* entity);     // null on a fault

// Local player and entity lookup
// The local player entity that CreateEntity last made, recorded by its detour.
void SetLocalPlayerCandidate(void* entity);
void* LocalPlayerCandidate();
bool IsLocalPlayer(void* entity);  // the first word is the C_Player2 virtual table
void* LocalPlayerEntity();
uint32_t LocalPlayerId();
void* FindEntityByName(const char* name);
size_t EnumerateGameEntities(uint32_t type, void** out, uintptr_t* groupValues, size_t max);
size_t EnumerateGameCars(void** out, size_t max);
size_t EnumerateGameHumans(void** out, uintptr_t* groupValues, size_t max);
bool IsNpcId(uint16_t id);
bool ReadEntityMatrix(void* entity, float matrix[12]);

// Props (entity type 20) in the entity table's first 16,384 slots, in table order, with their model keys (the
// value of their group, as for characters).
size_t EnumerateGameProps(void** out, uint64_t* keys, size_t max);
// The first of them whose model key is the key, or null.
void* FindPropTemplate(uint64_t key);

// Entity life
void* CreateEntityOfType(int type);
bool ActivateEntity(void* entity);
bool DeactivateEntity(void* entity);
bool DestroyEntity(void* entity);
void SetEntityFlags(void* entity, uint32_t flags);
bool SetPosition(void* entity, const Vec3& position);
bool SetDirection(void* entity, const Vec3& direction);
bool SetRotation(void* entity, const Quat& rotation);
uint64_t Fnv1a64(const std::string& text);
bool SetEntityName(void* entity, const std::string& name);

bool GetEntityAndWrapperById(uint32_t id, void*& entity, void*& wrapper);
// The registry's set-up record for the type and name, then the entity's slot 3 with it; false on a fault.
bool InitFromRegistry(void* entity, int type, const char* name);
// Destroys an entity that failed a step of its making, so none is left half made in the world; always null.
void* DiscardEntity(void* entity);
// A car of the model: null when it could not be made; step tells how far it got (0 to 7).
void* SpawnGameCar(void* modelObject, void* model, const std::string& name, const Vec3& position, const Vec3& direction,
                   int& step);

// Characters
bool ClearCharacterActions(void* character);
bool IsCharacterBusy(void* character);
// The game releases the handle in its slot; the slot is zeroed either way.
void ReleaseHandle(GameHandle& handle);

// A damage message: its type (virtual slot 9) and the attacker's game id (virtual slot 17).
bool ReadDamageMessage(void* message, int32_t& type, uint32_t& attacker);
uint8_t DamageKindOf(int32_t type);  // 4, 12 and 21 stay, all else is 0

// World and game
// The game's allocator; null when it gives nothing or faults.
void* GameAllocate(size_t size);
bool FadeScreen(float seconds, bool flag);
bool SetDatastoreNumber(const char* name, float value);
bool PostNewGameEvent(int a, int b);
bool RegisterModuleTick(int moduleId, int kind, void* moduleObject, void (*callback)());
bool CallVirtual(void* object, int slot, uintptr_t argument, uintptr_t& result);
// The game's physics ray: non-zero on a hit, 0 on a miss or a fault.
uintptr_t CastGameRay(void* rayContext, const void* from, void* hit, float maxDistance);
// Up to 16 (int, int) pairs of the object's state list.
std::vector<std::pair<int32_t, int32_t>> ReadStatePairs(void* object);
// Null without one or on a fault; `faulted`, when given, tells the two apart.
void* GetGameStateObject(bool* faulted = nullptr);

}  // namespace qor::client
