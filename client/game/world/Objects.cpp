// Objects the server places: GameDE's spawn, move and removal closures, and the making of a prop.

#include "client/game/world/Objects.h"

#include <atomic>
#include <string>

#include "client/game/GameDE.h"
#include "client/game/engine/EngineAccess.h"
#include "client/game/engine/GameLayout.h"
#include "client/game/engine/ModelAccess.h"
#include "client/game/world/ObjectRules.h"
#include "shared/Log.h"

namespace qor::client {
namespace {

std::atomic<int32_t> g_propCount{0};

uintptr_t Field(void* entity, uintptr_t offset) { return reinterpret_cast<uintptr_t>(entity) + offset; }

}  // namespace

void* CreateProp(void* templ, const Vec3& position, const Quat& rotation) {
  const std::string name = fmt::format("qor_prop_{}", ++g_propCount);
  // The entity's frame is the model it wears.
  void* sourceModel = templ != nullptr ? GetEntityFrame(templ) : nullptr;
  if (sourceModel == nullptr) return nullptr;
  void* model = AllocateModel();
  if (model == nullptr || !CloneModel(model, sourceModel, name.c_str())) return nullptr;
  void* prop = CreateEntityOfType(layout::entityType::kProp);
  if (prop == nullptr) return nullptr;
  // The new prop takes over the template's model id, as cars keep theirs.
  uint32_t modelId = 0;
  if (!SafeRead32(Field(templ, layout::entity::kModelId), &modelId) ||
      !SafeWrite32(Field(prop, layout::entity::kModelId), modelId))
    return DiscardEntity(prop);
  void* worn = nullptr;
  if (!SetModel(prop, model, worn) || !InitFromRegistry(prop, layout::entityType::kProp, name.c_str()) ||
      !SetupEntity(prop) || (GetEntityFlags(prop) & layout::entity::kFlagReady) == 0)
    return DiscardEntity(prop);
  if (!SetPosition(prop, position) || !SetRotation(prop, rotation) || !ActivateEntity(prop)) return DiscardEntity(prop);
  return prop;
}

void RemoveProp(void* prop) {
  DeactivateEntity(prop);
  DestroyEntity(prop);
}

void GameDE::SpawnObject(uint16_t object, const std::string& model, const Vec3& position, const Quat& rotation) {
  Post([this, object, model, position, rotation] {
    // The old prop goes first, even when the new one cannot be made.
    if (auto old = objects.find(object); old != objects.end()) {
      RemoveProp(old->second);
      objects.erase(old);
    }
    if (!IsFinitePlace(position, rotation)) {
      LogFormat("[client] object {}: not placed, its place is not a number", object);
      return;
    }
    const std::optional<uint64_t> key = ParseHexAddress(model);
    void* templ = key ? FindPropTemplate(*key) : nullptr;
    if (templ == nullptr) {
      LogFormat("[client] object {}: no model '{}' here (see /objects)", object, model);
      return;
    }
    void* prop = CreateProp(templ, position, rotation);
    if (prop == nullptr) {
      LogFormat("[client] object {} ({}): making it failed", object, model);
      return;
    }
    objects[object] = prop;
  });
}

void GameDE::MoveObject(uint16_t object, const Vec3& position, const Quat& rotation) {
  Post([this, object, position, rotation] {
    const auto found = objects.find(object);
    if (found == objects.end()) return;
    if (!IsFinitePlace(position, rotation)) {
      LogFormat("[client] object {}: not moved, its place is not a number", object);
      return;
    }
    SetPosition(found->second, position);
    SetRotation(found->second, rotation);
  });
}

void GameDE::DespawnObject(uint16_t object) {
  Post([this, object] {
    const auto found = objects.find(object);
    if (found == objects.end()) return;
    RemoveProp(found->second);
    objects.erase(found);
  });
}

}  // namespace qor::client
