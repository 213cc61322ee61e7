// The stand-in's characters and models: a model manager with slots per slot type, load delays, refusals and
// failures; cloned models; commands whose "active" answer the game keeps; characters that walk on their move
// command; names by their hash.

#include <algorithm>
#include <cstring>

#include "standin/game/image/StandinGame.h"
#include "standin/game/image/StandinOffsets.h"

namespace qor::standin {
namespace {

uint64_t Fnv1a64(const std::string& text) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

uintptr_t SQuiet() { return 0; }

uintptr_t Base() { return Game().Base(); }

void* SRequestModelInSlot(void* manager, const char* path, int slotType) {
  Game().Expect(manager == reinterpret_cast<void*>(Base() + kModelManager), "model request off the model manager");
  Game().Expect(path != nullptr && slotType > 0 && slotType < 32, "model request arguments");
  return Game().RequestModelImpl(path, slotType);
}
void* SModelOfWrapper(uint8_t* wrapper, int) {
  Game().Expect(Game().IsModelWrapper(wrapper), "model of no model wrapper");
  return At<uint8_t>(wrapper, modelWrapper::kLoaded) != 0 ? At<void*>(wrapper, modelWrapper::kObject) : nullptr;
}
void SReleaseModelWrapper(uint8_t* wrapper, int) {
  Game().Expect(Game().IsModelWrapper(wrapper), "release of no model wrapper");
  Game().ReleaseModelImpl(wrapper);
}

uint8_t g_modelOwner[16];
uintptr_t g_modelOwnerTable[64];
void* SModelOwnerAllocate(void* owner, int kind) {
  Game().Expect(owner == g_modelOwner && kind == 2, "model object allocation arguments");
  return Game().AllocateModelObject();
}
void* SModelGetter() { return g_modelOwner; }
void SCloneSource(uint8_t* target, void* source) {
  Game().Expect(Game().IsModelObject(target) && Game().IsLoadedModel(source), "model clone from no loaded model");
  At<void*>(target, modelObject::kSource) = source;
}
void SCloneName(uint8_t* target, const char* name) {
  Game().Expect(Game().IsModelObject(target) && name != nullptr, "model clone name arguments");
  std::memset(target + modelObject::kName, 0, 64);
  std::strncpy(reinterpret_cast<char*>(target + modelObject::kName), name, 63);
}
void SCloneFinish(uint8_t* target, int kind) {
  Game().Expect(Game().IsModelObject(target) && kind == 2, "model clone finish arguments");
}

void SAddCommand(uint8_t* character, int kind, uint8_t* command) {
  Game().Expect(Game().IsEntity(character), "AddCommand to no entity");
  Game().Expect(command != nullptr, "AddCommand without a command");
  const uintptr_t table = At<uintptr_t>(command, 0);
  Game().Expect(
      table == Base() + kMoveCommandVtable || table == Base() + kStandCommandVtable || (kind != 0 && kind != 1),
      "AddCommand of no move or stand command");
  Game().Expect(At<int32_t>(command, command::kReferenceCount) >= 1, "AddCommand of a command nobody holds");
  Game().AddCommandImpl(character, kind, command);
}
void SSetAimTarget(uint8_t* character, bool on, const float* point) {
  Game().Expect(Game().IsEntity(character) && point != nullptr, "SetAimTarget arguments");
  Game().Log(std::string("SetAimTarget ") + (on ? "on" : "off"));
  At<uint8_t>(character, character::kAimTarget) = on ? 1 : 0;
}
void SSetFightAbility(void* behaviour, int, int) {
  Game().Expect(Game().EntityOfBehaviour(behaviour) != nullptr, "SetFightAbility off a behaviour object");
}
void SClearCharacterActions(uint8_t* character, int a, int b) {
  Game().Expect(Game().IsEntity(character) && a == 1 && b == 1, "ClearCharacterActions arguments");
}

void* SEntitySetModel(uint8_t* entity, void* model) {
  Game().Expect(Game().IsEntity(entity) && Game().IsModelObject(model), "SetModel arguments");
  At<void*>(entity, entity::kModelObject) = model;
  Game().Log("SetModel");
  return model;
}
void SEntitySetup(uint8_t* entity) {
  Game().Expect(Game().IsEntity(entity), "Setup of no entity");
  At<uint32_t>(entity, entity::kFlags) |= kEntityReady;
}

}  // namespace

void StandinGame::BuildCharacterWorld() {
  PutStub(kRequestModelInSlot, reinterpret_cast<const void*>(&SRequestModelInSlot));
  PutStub(kModelOfWrapper, reinterpret_cast<const void*>(&SModelOfWrapper));
  PutStub(kReleaseModelWrapper, reinterpret_cast<const void*>(&SReleaseModelWrapper));
  PutStub(kModelGetter, reinterpret_cast<const void*>(&SModelGetter));
  PutStub(kCloneSource, reinterpret_cast<const void*>(&SCloneSource));
  PutStub(kCloneName, reinterpret_cast<const void*>(&SCloneName));
  PutStub(kCloneFinish, reinterpret_cast<const void*>(&SCloneFinish));
  PutStub(kAddCommand, reinterpret_cast<const void*>(&SAddCommand));
  PutStub(kSetAimTarget, reinterpret_cast<const void*>(&SSetAimTarget));
  PutStub(kSetFightAbility, reinterpret_cast<const void*>(&SSetFightAbility));
  PutStub(kClearCharacterActions, reinterpret_cast<const void*>(&SClearCharacterActions));
  for (auto& slot : g_modelOwnerTable) slot = reinterpret_cast<uintptr_t>(&SQuiet);
  g_modelOwnerTable[39] = reinterpret_cast<uintptr_t>(&SModelOwnerAllocate);
  At<uintptr_t*>(g_modelOwner, 0) = g_modelOwnerTable;
  // Both command kinds' tables start with their destructor; the stand's sits 8 bytes before the move's.
  At<uintptr_t>(image, kStandCommandVtable) = reinterpret_cast<uintptr_t>(&SQuiet);
  At<uintptr_t>(image, kMoveCommandVtable) = reinterpret_cast<uintptr_t>(&SQuiet);
  uintptr_t* humanTable = At<uintptr_t*>(image, kHumanTableHolder);
  humanTable[4] = reinterpret_cast<uintptr_t>(&SEntitySetup);
  humanTable[44] = reinterpret_cast<uintptr_t>(&SEntitySetModel);
}

void* StandinGame::RequestModelImpl(const char* path, int slotType) {
  const std::string name = path != nullptr ? path : "";
  for (const std::string& refused : options.models.refused) {
    if (refused == name) {
      Log("RequestModel " + name + " refused");
      return nullptr;
    }
  }
  int used = 0;
  for (const StandinModel& m : models) used += m.slotType == slotType;
  if (used >= SlotCapacity(slotType)) return nullptr;
  StandinModel model;
  model.path = name;
  model.slotType = slotType;
  model.ticksLeft = options.models.loadTicks;
  for (const std::string& never : options.models.neverLoading) model.neverLoads = model.neverLoads || never == name;
  if (!freeWrappers.empty()) {
    model.wrapper = freeWrappers.back();
    freeWrappers.pop_back();
  } else {
    model.wrapper = Allocate(0x40);
    if (model.wrapper == nullptr) return nullptr;
    At<void*>(model.wrapper, modelWrapper::kObject) = Allocate(0x40);
  }
  At<uint8_t>(model.wrapper, modelWrapper::kLoaded) = 0;
  Log("RequestModel " + name + " in slot type " + std::to_string(slotType));
  models.push_back(model);
  return model.wrapper;
}

void StandinGame::ReleaseModelImpl(uint8_t* wrapper) {
  for (auto it = models.begin(); it != models.end(); ++it) {
    if (it->wrapper != wrapper) continue;
    Log("ReleaseModel " + it->path);
    freeWrappers.push_back(it->wrapper);
    models.erase(it);
    return;
  }
}

int StandinGame::SlotCapacity(int slotType) {
  if (auto given = options.models.capacity.find(slotType); given != options.models.capacity.end()) return given->second;
  uint8_t* group = At<uint8_t*>(sdsConfig, sds::kBegin);
  int most = 0;
  for (int i = 0; i < 4; ++i) {
    uint8_t* entry = At<uint8_t*>(group, sds::kBegin) + i * 16;
    if (At<uint16_t>(entry, sds::kEntrySlotType) == slotType)
      most = std::max<int>(most, At<uint16_t>(entry, sds::kEntryMaximum));
  }
  return most;
}

uint8_t* StandinGame::AllocateModelObject() {
  if (static_cast<int>(modelObjects.size()) >= options.modelObjects) {
    Log("model object refused: " + std::to_string(modelObjects.size()) + " in use");
    return nullptr;
  }
  uint8_t* model = nullptr;
  if (!freeModelObjects.empty()) {
    model = freeModelObjects.back();
    freeModelObjects.pop_back();
  } else {
    model = Allocate(0x80);
    if (model == nullptr) return nullptr;
  }
  std::memset(model, kPoison, 0x80);
  modelObjects.insert(model);
  return model;
}

bool StandinGame::IsModelObject(const void* p) {
  return modelObjects.count(static_cast<uint8_t*>(const_cast<void*>(p))) != 0;
}

void StandinGame::AddCommandImpl(uint8_t* character, int kind, uint8_t* command) {
  if (character == nullptr || command == nullptr) return;
  At<uint32_t>(command, command::kFlags) |= kCommandActive;
  At<uint8_t*>(character, character::kCommand) = command;
  auto& entry = commands[character];
  entry.first = kind;
  ++entry.second;
}

void StandinGame::AdvanceCharacterWorld() {
  for (StandinModel& m : models) {
    if (m.neverLoads || At<uint8_t>(m.wrapper, modelWrapper::kLoaded) != 0) continue;
    if (--m.ticksLeft <= 0) At<uint8_t>(m.wrapper, modelWrapper::kLoaded) = 1;
  }
  // A character on a move command walks its direction: 0.1, 0.2 or 0.3 m per tick by speed.
  for (const auto& [character, command] : commands) {
    if (command.first != 1 || (At<uint32_t>(character, entity::kFlags) & kEntityActive) == 0) continue;
    uint8_t* move = At<uint8_t*>(character, character::kCommand);
    const float step = 0.1f * static_cast<float>(At<int32_t>(move, command::kMoveMode) + 1);
    float p[3];
    Position(character, p);
    SetEntityPosition(character, p[0] + At<float>(move, command::kTargetX) * step,
                      p[1] + At<float>(move, command::kTargetY) * step, p[2]);
  }
}

uint8_t* StandinGame::FindNamed(const std::string& name) {
  const uint64_t hash = Fnv1a64(name);
  for (const Human& h : humans) {
    if (At<uint64_t>(h.entity, entity::kNameHash) == hash) return h.entity;
  }
  return nullptr;
}

std::vector<StandinModel> StandinGame::Models() { return models; }

bool StandinGame::IsModelWrapper(const void* wrapper) {
  for (const StandinModel& m : models)
    if (m.wrapper == wrapper) return true;
  return false;
}

bool StandinGame::IsLoadedModel(const void* model) {
  if (IsResidentModel(model)) return true;
  if (IsCarModel(model)) return true;
  if (IsPropModel(model)) return true;
  for (const StandinModel& m : models)
    if (At<uint8_t>(m.wrapper, modelWrapper::kLoaded) != 0 && At<void*>(m.wrapper, modelWrapper::kObject) == model)
      return true;
  return false;
}

int StandinGame::CommandKind(uint8_t* character) {
  auto found = commands.find(character);
  return found == commands.end() ? -1 : found->second.first;
}

int StandinGame::CommandsGiven(uint8_t* character) {
  auto found = commands.find(character);
  return found == commands.end() ? 0 : found->second.second;
}

void StandinGame::Position(uint8_t* entity, float out[3]) {
  const float* m = reinterpret_cast<const float*>(At<uint8_t*>(entity, entity::kFrame) + frame::kMatrix);
  out[0] = m[3];
  out[1] = m[7];
  out[2] = m[11];
}

}  // namespace qor::standin
