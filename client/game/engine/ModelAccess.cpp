#include "client/game/engine/ModelAccess.h"

#include "client/game/GameCall.h"
#include "client/game/engine/EngineGuard.h"
#include "client/game/engine/GameLayout.h"
#include "client/game/engine/GameOffsets.h"

namespace qor::client {

void* RequestModelInSlot(const char* path, int slotType) {
  void* wrapper = nullptr;
  return Guarded([&] {
    wrapper = CallGame<void*>(offsets::kRequestModelInSlot, GameAddress<void>(offsets::kModelManager), path, slotType);
  })
             ? wrapper
             : nullptr;
}

void* RequestModel(const char* path) {
  for (int slotType : {9, 8, 5})
    if (void* wrapper = RequestModelInSlot(path, slotType)) return wrapper;
  return nullptr;
}

void* RequestModelByPath(const char* path) {
  void* wrapper = nullptr;
  return Guarded([&] {
    wrapper = CallGame<void*>(offsets::kRequestModelByPath, GameAddress<void>(offsets::kModelManager), path);
  })
             ? wrapper
             : nullptr;
}

void* ModelOfWrapper(void* wrapper) {
  void* model = nullptr;
  return Guarded([&] {
    if (FieldAt<uint8_t>(wrapper, layout::modelWrapper::kModelReady) != 0)
      model = CallGame<void*>(offsets::kTrafficModels, wrapper, 0);
  })
             ? model
             : nullptr;
}

void* ModelRequestState(void* request, bool& failed) {
  failed = false;
  if (request == nullptr) {
    failed = true;
    return nullptr;
  }
  int32_t state = 0;
  void* model = nullptr;
  if (!Guarded([&] {
        state = FieldAt<int32_t>(request, layout::modelRequest::kState);
        if (state == 2) model = FieldAt<void*>(request, layout::modelRequest::kModel);
      }))
    return nullptr;
  if (state == 3) failed = true;
  return model;
}

int32_t ModelId(void* model) {
  int32_t id = -1;
  return Guarded([&] {
    id = FieldAt<int32_t>(
        FieldAt<void*>(FieldAt<void*>(model, layout::model::kOuterRecord), layout::model::kInnerRecord),
        layout::model::kId);
  })
             ? id
             : -1;
}

void ReleaseModelWrapper(void* wrapper) {
  if (wrapper == nullptr) return;
  Guarded([&] { CallGame<uintptr_t>(offsets::kReleaseModelWrapper, wrapper, 0); });
}

void* AllocateModel() {
  void* model = nullptr;
  return Guarded([&] { model = CallSlot<void*>(CallGame<void*>(offsets::kModelObjectGetter), 39, 2); }) ? model
                                                                                                        : nullptr;
}

bool CloneModel(void* modelObject, void* sourceModel, const char* name) {
  return Guarded([&] {
    CallGame<uintptr_t>(offsets::kCloneModelSource, modelObject, sourceModel);
    CallGame<uintptr_t>(offsets::kCloneModelName, modelObject, name);
    CallGame<uintptr_t>(offsets::kCloneModelFinish, modelObject, 2);
  });
}

bool SetModel(void* entity, void* modelObject, void*& entityModel) {
  void* reported = nullptr;
  if (!Guarded([&] { reported = CallSlot<void*>(entity, 44, modelObject); })) return false;
  entityModel = reported;
  return true;
}

bool InitHuman(void* entity) {
  return Guarded([&] { CallSlot<uintptr_t>(entity, 3, 0); });
}

bool SetupEntity(void* entity) {
  return Guarded([&] { CallSlot<uintptr_t>(entity, 4); });
}

}  // namespace qor::client
