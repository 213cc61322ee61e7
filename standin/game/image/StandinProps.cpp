// Props: the world's own (type 20), one entity-table group per model, the group's value being the model key and
// each prop's frame the model it wears; and the props the client makes from them, which are ready only once the
// entity registry set them up.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

#include "standin/game/image/StandinGame.h"
#include "standin/game/image/StandinOffsets.h"

namespace qor::standin {
namespace {

uintptr_t g_propTable[64];

// Slot 3: the registry's set-up record, which must come after the model; the prop takes the name its model was
// cloned under.
bool SPropInit(uint8_t* prop, const uint8_t* setup) {
  Game().Expect(Game().IsEntity(prop), "prop set-up of no entity");
  Game().Expect(Game().IsRegistrySetup(setup), "prop set-up without the registry's record");
  Game().Expect(At<uint32_t>(prop, entity::kFlags) == 0, "prop set up twice");
  uint8_t* model = At<uint8_t*>(prop, entity::kModelObject);
  Game().Expect(Game().IsModelObject(model), "prop set up before it has a model");
  const std::string name(reinterpret_cast<const char*>(model + modelObject::kName));
  for (const std::string& refused : Game().options.propSetupRefuses) {
    if (refused == name) {
      Game().Log("prop set-up refused for " + name);
      return false;
    }
  }
  std::memset(prop + block::kName, 0, 64);
  std::strncpy(reinterpret_cast<char*>(prop + block::kName), name.c_str(), 63);
  At<uint8_t>(prop, block::kPropRegistered) = 1;
  return true;
}

// Slot 4: ready only once registered.
void SPropSetup(uint8_t* prop) {
  Game().Expect(Game().IsEntity(prop), "Setup of no entity");
  if (At<uint8_t>(prop, block::kPropRegistered) == 1) At<uint32_t>(prop, entity::kFlags) |= kEntityReady;
}

}  // namespace

void StandinGame::BuildPropWorld() {
  const uintptr_t* humanTable = At<uintptr_t*>(image, kHumanTableHolder);
  std::memcpy(g_propTable, humanTable, sizeof g_propTable);
  g_propTable[3] = reinterpret_cast<uintptr_t>(&SPropInit);
  g_propTable[4] = reinterpret_cast<uintptr_t>(&SPropSetup);
  propModelKeys.clear();
  madeProps.clear();
  if (options.props.empty()) return;

  // One group per model key, appended to the entity table's groups.
  std::map<uint64_t, std::vector<const StandinProp*>> byKey;
  for (const StandinProp& prop : options.props) byKey[prop.key].push_back(&prop);
  uint8_t* record = At<uint8_t*>(image, kEntityTable);
  uint8_t** oldBegin = At<uint8_t**>(record, entityTable::kGroupsBegin);
  const size_t oldCount = static_cast<size_t>(At<uint8_t**>(record, entityTable::kGroupsEnd) - oldBegin);
  // Room stays for the groups the world adds later (the traffic's).
  uint8_t** groups = reinterpret_cast<uint8_t**>(Allocate((oldCount + byKey.size() + 32) * 8));
  std::memcpy(groups, oldBegin, oldCount * 8);
  size_t count = oldCount;
  uint32_t modelId = 0x700;
  for (const auto& [key, props] : byKey) {
    uint8_t* group = Allocate(0x80);
    At<uint32_t>(group, group::kType) = entityType::kProp;
    uint8_t* model = Allocate(0x20);
    At<uint64_t>(model, group::kValue) = key;
    At<uint8_t*>(group, group::kValueRecord) = model;
    uint8_t* entries = Allocate(props.size() * 16);
    At<uint8_t*>(group, group::kEntriesBegin) = entries;
    At<uint8_t*>(group, group::kEntriesEnd) = entries + props.size() * group::kEntryBytes;
    ++modelId;
    for (const StandinProp* prop : props) {
      uint8_t* entity = NewEntity(entityType::kProp, "world prop");
      At<uint32_t>(entity, entity::kFlags) |= kEntityActive | kEntityReady;
      At<uint32_t>(entity, entity::kModelId) = modelId;
      SetEntityPosition(entity, prop->position[0], prop->position[1], prop->position[2]);
      propModelKeys[At<uint8_t*>(entity, entity::kFrame)] = key;
      At<uint8_t*>(entries, group::kEntryEntity) = entity;
      At<uint8_t>(entries, group::kEntryInUse) = 1;
      entries += group::kEntryBytes;
    }
    groups[count++] = group;
  }
  At<uint8_t**>(record, entityTable::kGroupsBegin) = groups;
  At<uint8_t**>(record, entityTable::kGroupsEnd) = groups + count;
}

bool StandinGame::IsPropModel(const void* model) { return propModelKeys.count(model) != 0; }

void StandinGame::PropMade(uint8_t* entity) {
  At<uintptr_t*>(entity, 0) = g_propTable;
  At<uint8_t>(entity, block::kPropRegistered) = 0;
  madeProps.push_back(entity);
  Log("CreateEntity 20");
}

void StandinGame::ForgetPropImpl(uint8_t* entity) { std::erase(madeProps, entity); }

std::vector<StandinPropView> StandinGame::MadeProps() {
  std::vector<StandinPropView> views;
  for (uint8_t* entity : madeProps) {
    StandinPropView view;
    view.name = reinterpret_cast<const char*>(entity + block::kName);
    view.active = IsActive(entity);
    view.modelId = At<uint32_t>(entity, entity::kModelId);
    Position(entity, view.position);
    std::memcpy(view.rotation, entity + entity::kRotation, sizeof view.rotation);
    const float* m = MatrixOf(entity);
    view.heading = std::atan2(-m[1], m[5]);
    if (void* model = At<void*>(entity, entity::kModelObject); IsModelObject(model)) {
      const auto key = propModelKeys.find(At<void*>(model, modelObject::kSource));
      if (key != propModelKeys.end()) view.key = key->second;
    }
    views.push_back(view);
  }
  return views;
}

}  // namespace qor::standin
