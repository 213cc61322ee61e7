#pragma once
// Guarded engine access to models: requests, their state and ids, and the entity set-up steps that use them.

#include <cstdint>
#include <string>

namespace qor::client {

void* RequestModelInSlot(const char* path, int slotType);  // wrapper or null
void* RequestModel(const char* path);                      // slot types 9, 8, 5 in that order
void* RequestModelByPath(const char* path);
void* ModelOfWrapper(void* wrapper);                   // null
void* ModelRequestState(void* request, bool& failed);  // the model once loaded, else null
int32_t ModelId(void* model);                          // -1
void ReleaseModelWrapper(void* wrapper);
void* AllocateModel();  // null
bool CloneModel(void* modelObject, void* sourceModel, const char* name);
// entityModel: the model the entity reports it wears now.
bool SetModel(void* entity, void* modelObject, void*& entityModel);
bool InitHuman(void* entity);
bool SetupEntity(void* entity);

}  // namespace qor::client
