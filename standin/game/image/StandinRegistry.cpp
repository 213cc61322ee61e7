// The game's entity registry: for an entity type and a name it hands out the set-up record that an entity's
// slot 3 takes. Names it has no set-up for give null.

#include <cstring>
#include <set>

#include "standin/game/image/StandinGame.h"

namespace qor::standin {
namespace {

constexpr uintptr_t kEntityRegistry = 0x1CAF760;  // holds a pointer
constexpr uintptr_t kRegistrySetup = 0x3E9350;
constexpr size_t kSetupSize = 0x60;  // {type at +8, name from +0x10}

StandinGame& Game() { return *StandinGame::Current(); }

std::set<const void*> g_setups;  // every set-up record handed out

void* SRegistrySetup(void* record, int type, const char* name) {
  uint8_t* registry = At<uint8_t*>(reinterpret_cast<void*>(Game().Base()), kEntityRegistry);
  Game().Expect(record == At<void*>(registry, 0xA0), "registry set-up off the registry's record");
  Game().Expect(type > 0 && type < 0x100 && name != nullptr, "registry set-up arguments");
  for (const std::string& refused : Game().options.registryRefuses) {
    if (refused == name) {
      Game().Log(std::string("registry has no set-up for ") + name);
      return nullptr;
    }
  }
  uint8_t* setup = Game().Allocate(kSetupSize);
  if (setup == nullptr) return nullptr;
  At<int32_t>(setup, 8) = type;
  std::memset(setup + 0x10, 0, kSetupSize - 0x10);
  std::strncpy(reinterpret_cast<char*>(setup + 0x10), name, kSetupSize - 0x11);
  g_setups.insert(setup);
  return setup;
}

}  // namespace

void StandinGame::BuildEntityRegistry() {
  g_setups.clear();
  uint8_t* registry = Allocate(0x100);
  At<uint8_t*>(registry, 0xA0) = Allocate(0x40);
  At<uint8_t*>(image, kEntityRegistry) = registry;
  PutStub(kRegistrySetup, reinterpret_cast<const void*>(&SRegistrySetup));
}

bool StandinGame::IsRegistrySetup(const void* setup) { return g_setups.count(setup) != 0; }

}  // namespace qor::standin
