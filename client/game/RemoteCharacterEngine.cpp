#include "client/game/RemoteCharacterEngine.h"

#include "client/game/GameCall.h"

#include <cstring>

#include "client/game/EngineAccess.h"
#include "client/game/EngineGuard.h"
#include "client/game/GameBase.h"
#include "client/game/GameOffsets.h"
#include "client/game/RemotePlayerRules.h"
#include "shared/Log.h"

namespace qor::client {
namespace {

constexpr uintptr_t kRequestModelInSlot = 0xC7C950;
constexpr uintptr_t kTrafficModelOfWrapper = 0xC824B0;
constexpr uintptr_t kReleaseModelWrapper = 0x3EF140;
constexpr uintptr_t kAddCommand = 0xD7D810;
constexpr uintptr_t kSetAimTarget = 0xDD1DA0;
constexpr uintptr_t kModelGetter = 0x6EC830;
constexpr uintptr_t kCloneSource = 0x6D5570;
constexpr uintptr_t kCloneName = 0x71F280;
constexpr uintptr_t kCloneFinish = 0x702510;
constexpr uintptr_t kSetFightAbility = 0xDCD0C0;

uintptr_t At(void* object, uintptr_t offset) { return reinterpret_cast<uintptr_t>(object) + offset; }
uintptr_t Address(void* p) { return reinterpret_cast<uintptr_t>(p); }

void* AllocGameObject(size_t size, uintptr_t vtableOffset) {
  void* object = nullptr;
  const bool ok = Guarded([&] {
    object = CallGame<void*>(offsets::kGameAllocate, size);
    if (object == nullptr) return;
    std::memset(object, 0, size);
    *static_cast<uintptr_t*>(object) = GameBase() + vtableOffset;
    *reinterpret_cast<int32_t*>(At(object, 8)) = 1;
  });
  return ok ? object : nullptr;
}

void* AllocateModel() {
  void* model = nullptr;
  const bool ok = Guarded([&] {
    void* owner = CallGame<void*>(kModelGetter);
    if (owner != nullptr) model = CallSlot<void*>(owner, 39, 2);
  });
  return ok ? model : nullptr;
}

bool CloneModel(void* target, void* source, const char* name) {
  return Guarded([&] {
    CallGame<void>(kCloneSource, target, source);
    CallGame<void>(kCloneName, target, name);
    CallGame<void>(kCloneFinish, target, 2);
  });
}

void WriteFloat(void* object, uintptr_t offset, float value) {
  Guarded([&] { *reinterpret_cast<float*>(At(object, offset)) = value; });
}

void WriteTarget(void* command, float a, float b, float c, float d, uint8_t speed) {
  Guarded([&] {
    *reinterpret_cast<float*>(At(command, 0x38)) = a;
    *reinterpret_cast<float*>(At(command, 0x3C)) = b;
    *reinterpret_cast<float*>(At(command, 0x40)) = c;
    *reinterpret_cast<float*>(At(command, 0x44)) = d;
    *reinterpret_cast<float*>(At(command, 0x4C)) = 1.0f;
    *reinterpret_cast<int32_t*>(At(command, 0x68)) = speed;
  });
}

}  // namespace

void* RemoteCharacterEngine::RequestModel(const std::string& path) {
  const char* text = path.c_str();
  for (int slotType : {9, 8, 5}) {
    void* wrapper = nullptr;
    const bool ok = Guarded([&] {
      wrapper = CallGame<void*>(kRequestModelInSlot, reinterpret_cast<void*>(GameBase() + offsets::kModelManager), text,
                                slotType);
    });
    if (ok && wrapper != nullptr) return wrapper;
  }
  return nullptr;
}

void* RemoteCharacterEngine::ModelOfWrapper(void* wrapper) {
  uint8_t ready = 0;
  if (wrapper == nullptr || !SafeRead8(At(wrapper, 0x19), ready) || ready == 0) return nullptr;
  void* model = nullptr;
  return Guarded([&] { model = CallGame<void*>(kTrafficModelOfWrapper, wrapper, 0); }) ? model : nullptr;
}

void RemoteCharacterEngine::ReleaseModelWrapper(void* wrapper) {
  if (wrapper == nullptr) return;
  Guarded([&] { CallGame<void>(kReleaseModelWrapper, wrapper, 0); });
}

void* RemoteCharacterEngine::NewMoveCommand() { return AllocGameObject(112, offsets::kMoveCommandVtable); }

void* RemoteCharacterEngine::NewStandCommand() { return AllocGameObject(48, offsets::kStandCommandVtable); }

void RemoteCharacterEngine::ReleaseGameObject(void* object) {
  if (object == nullptr) return;
  Guarded([&] {
    int32_t& count = *reinterpret_cast<int32_t*>(At(object, 8));
    if (--count == 0) CallSlot<void>(object, 0, 1);
  });
}

void* RemoteCharacterEngine::CreateRemoteHuman(const PlayerStateData& at, void* model) {
  if (model == nullptr) {
    Log("[spawn] no model");
    return nullptr;
  }
  void* entity = CreateEntityOfType(14);
  if (entity == nullptr) {
    Log("[spawn] CreateEntity failed");
    return nullptr;
  }
  LogFormat("[spawn] created {:#x}, flags {:#x}", Address(entity), GetEntityFlags(entity));
  const auto fail = [entity](const char* line) {
    Log(line);
    DestroyEntity(entity);
    return nullptr;
  };
  void* ownModel = AllocateModel();
  if (ownModel == nullptr) return fail("[spawn] AllocateModel failed");
  if (!CloneModel(ownModel, model, "qor_remote_player")) return fail("[spawn] cloning the player model crashed");
  void* entityModel = nullptr;
  if (!Guarded([&] { entityModel = CallSlot<void*>(entity, 44, ownModel); })) return fail("[spawn] SetModel crashed");
  LogFormat("[spawn] model {:#x} set (entity model {:#x}), flags {:#x}", Address(ownModel), Address(entityModel),
            GetEntityFlags(entity));
  if (!Guarded([&] { CallSlot<void>(entity, 3, 0); })) Log("[spawn] InitHuman crashed");
  if (!Guarded([&] { CallSlot<void>(entity, 4); })) return fail("[spawn] Setup crashed");
  LogFormat("[spawn] after Setup flags {:#x}", GetEntityFlags(entity));
  const uint32_t flags = (GetEntityFlags(entity) & ~0x40u) | 0x4800u;
  SetEntityFlags(entity, flags);
  if ((flags & 0x20) == 0) LogFormat("[spawn] entity not ready after Setup (flags {:#x})", flags);
  if (!ActivateEntity(entity)) return fail("[spawn] Activate crashed");
  void* behaviour = reinterpret_cast<void*>(ReadPtrOrNull(At(entity, 0xF0)));
  if (behaviour == nullptr || !Guarded([&] { CallGame<void>(kSetFightAbility, behaviour, 1, 1); })) {
    Log("[spawn] SetFightAbility crashed");
  }
  qor::client::SetPosition(entity, at.position);
  qor::client::SetDirection(entity, HeadingToRotation(at.heading));
  LogFormat("[spawn] human {:#x} at ({:.2f}, {:.2f}, {:.2f}), flags {:#x}", Address(entity), at.position.x,
            at.position.y, at.position.z, GetEntityFlags(entity));
  return entity;
}

bool RemoteCharacterEngine::SetEntityName(void* character, const std::string& name) {
  return qor::client::SetEntityName(character, name);
}

void RemoteCharacterEngine::RemoveCharacter(void* character) {
  DeactivateEntity(character);
  DestroyEntity(character);
}

bool RemoteCharacterEngine::ReadEntityMatrix(void* entity, float matrix[12]) {
  return qor::client::ReadEntityMatrix(entity, matrix);
}

void* RemoteCharacterEngine::LocalCharacter() { return LocalPlayerEntity(); }

void* RemoteCharacterEngine::LocalCharacterModel() { return nullptr; }

void RemoteCharacterEngine::ReleaseHandle(uintptr_t& handle) { qor::client::ReleaseHandle(handle); }

bool RemoteCharacterEngine::ActivateCharacter(void* character) { return ActivateEntity(character); }

bool RemoteCharacterEngine::DeactivateCharacter(void* character) { return DeactivateEntity(character); }

// Synced vehicles come with their own work; until then no vehicle has a game car here.
void* RemoteCharacterEngine::CarOfVehicle(uint16_t) { return nullptr; }

bool RemoteCharacterEngine::CarCommand(void*, void*, uint8_t, bool, bool) { return false; }

bool RemoteCharacterEngine::IsCharacterBusy(void* character) { return qor::client::IsCharacterBusy(character); }

bool RemoteCharacterEngine::SetPosition(void* character, const Vec3& position) {
  return qor::client::SetPosition(character, position);
}

bool RemoteCharacterEngine::SetDirection(void* character, const Vec3& direction) {
  return qor::client::SetDirection(character, direction);
}

bool RemoteCharacterEngine::SetAimTarget(void* character, bool on, const Vec3& point) {
  return Guarded([&] { CallGame<void>(kSetAimTarget, character, on, &point); });
}

bool RemoteCharacterEngine::ClearCharacterActions(void* character) {
  return qor::client::ClearCharacterActions(character);
}

bool RemoteCharacterEngine::GiveCharacterCommand(void* character, int kind, void* command) {
  return Guarded([&] {
    ++*reinterpret_cast<int32_t*>(At(command, 8));
    CallGame<void>(kAddCommand, character, kind, command);
  });
}

bool RemoteCharacterEngine::IsCommandActive(void* command) {
  uint32_t bits = 0;
  return command != nullptr && SafeRead32(At(command, 0x18), &bits) && (bits & 0x400) != 0;
}

void RemoteCharacterEngine::SetMoveCommandTarget(void* command, float dx, float dy, uint8_t speed) {
  WriteTarget(command, dx, dy, dx, dy, speed);
}

void RemoteCharacterEngine::SetMoveCommandTargetAndAim(void* command, float dx, float dy, float fx, float fy,
                                                       uint8_t speed) {
  WriteTarget(command, dx, dy, fx, fy, speed);
}

void RemoteCharacterEngine::SetStandCommandDirection(void* command, const Vec3& facing) {
  WriteFloat(command, 0x20, facing.x);
  WriteFloat(command, 0x24, facing.y);
}

}  // namespace qor::client
