// The stand-in's cars and street traffic: car models requested by package path, cars set up through the entity
// registry with seats, velocity, engine values, colours and switch bits where the game keeps them, the entity
// table's delete call, and the traffic the game makes by itself (cars, and characters whose models came through
// the traffic-model loading, each model in a character group of its own).

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "lauxlib.h"
#include "lua.h"
#include "standin/game/image/StandinGame.h"
#include "standin/game/image/StandinOffsets.h"

namespace qor::standin {
namespace {

// The car's model descriptor (its name text at +0x10), and its seat and colour operations: the seat count,
// the seat object of an index (its occupant at +8) and the colour query.
constexpr int kSeats = 4;
constexpr int kSeatCountSlot = 57;
constexpr int kSeatObjectSlot = 59;
constexpr int kColourSlot = 50;
constexpr int kTableDeleteSlot = 5;
constexpr size_t kGroupEntries = 1024;
// Game time of one logic tick for the cars' motion.
constexpr float kTickSeconds = 0.05f;

uintptr_t Base() { return Game().Base(); }

struct CarRequest {
  uint8_t* request = nullptr;
  int ticksLeft = 0;
  bool exists = false;
};

// A character on its way to a car's door.
struct WalkingEntry {
  uint8_t* car = nullptr;
  int seat = 0;
  int ticksLeft = 0;
};

struct CarWorld {
  std::vector<uint8_t*> cars;                // creation order
  std::map<uint8_t*, WalkingEntry> walking;  // character -> its entry
  std::set<uint8_t*> destroyed;
  std::map<uint8_t*, uint8_t*> physics;             // physics record -> car
  std::map<uint8_t*, std::vector<uint8_t*>> seats;  // car -> its seat objects
  std::vector<CarRequest> requests;
  std::set<const void*> carModels;
  std::map<std::string, uint8_t*> trafficGroups;  // model path -> its character group
  uint8_t* carTable = nullptr;
  uint8_t* setupRecord = nullptr;  // the registry's record at +0xA0
  uint8_t* setup = nullptr;        // what the set-up call hands out
  uintptr_t tableTable[16] = {};
  int32_t nextModelId = 500;
};
CarWorld g_world;

uint64_t Fnv1a64(const std::string& text) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

// A car the game has not freed.
bool IsCar(const void* p) {
  for (uint8_t* car : g_world.cars)
    if (car == p) return Game().IsEntity(p);
  return false;
}

uint8_t* CarOfPhysics(const void* record) {
  auto found = g_world.physics.find(static_cast<uint8_t*>(const_cast<void*>(record)));
  return found != g_world.physics.end() && IsCar(found->second) ? found->second : nullptr;
}

void FaultIfChosen(const char* call, const char* what) {
  if (Game().options.faultingCarCall == call) Game().Fault(what);
}

float* MatrixOf(uint8_t* car) { return StandinGame::MatrixOf(car); }

void PutRotation(uint8_t* car, const float* game) { Game().TurnEntity(car, game); }

void SCarSetPosition(uint8_t* car, const float* v) {
  Game().Expect(IsCar(car) && v != nullptr && std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]),
                "car SetPosition arguments");
  FaultIfChosen("SetPosition", "car SetPosition (chosen to fault)");
  float* m = MatrixOf(car);
  m[3] = v[0];
  m[7] = v[1];
  m[11] = v[2];
}
void SCarSetDirection(uint8_t* car, const float* d) {
  Game().Expect(IsCar(car) && d != nullptr, "car SetDirection arguments");
  FaultIfChosen("SetDirection", "car SetDirection (chosen to fault)");
  const float h = std::atan2(-d[0], d[1]);
  const float game[4] = {0, 0, -std::sin(h / 2), std::cos(h / 2)};
  PutRotation(car, game);
}
void SCarSetRotation(uint8_t* car, const float* q) {
  Game().Expect(IsCar(car) && q != nullptr, "car SetRotation arguments");
  const float length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  Game().Expect(std::fabs(length - 1) < 1e-3f, "car SetRotation of no rotation");
  PutRotation(car, q);
}
uintptr_t SCarReadRotation(uint8_t* car, float* q) {
  Game().Expect(IsCar(car) && q != nullptr, "car rotation read arguments");
  std::memcpy(q, car + entity::kRotation, 16);
  return 1;
}
void* SCarSetModel(uint8_t* car, void* modelObject) {
  Game().Expect(IsCar(car) && Game().IsModelObject(modelObject), "car SetModel arguments");
  FaultIfChosen("SetModel", "car SetModel (chosen to fault)");
  At<void*>(car, entity::kModelObject) = modelObject;
  return modelObject;
}
bool SCarRegistrySetup(uint8_t* car, uint8_t* setup) {
  Game().Expect(IsCar(car) && setup == g_world.setup, "car set-up without the registry's record");
  return !Game().options.refuseCarSetup;
}
void SCarSetup(uint8_t* car) {
  Game().Expect(IsCar(car) && At<int32_t>(car, entity::kModelId) >= 0, "car Setup without a model id");
  FaultIfChosen("Setup", "car Setup (chosen to fault)");
  At<uint32_t>(car, entity::kFlags) |= kEntityReady;
}
int32_t SCarSeatCount(uint8_t* car) {
  Game().Expect(IsCar(car), "seat count of something that is not a car");
  return kSeats;
}
uint8_t* SeatObjectOf(uint8_t* car, int seat) {
  const auto found = g_world.seats.find(car);
  if (found == g_world.seats.end() || seat < 0 || seat >= static_cast<int>(found->second.size())) return nullptr;
  return found->second[static_cast<size_t>(seat)];
}
uint8_t* SCarSeatObject(uint8_t* car, int seat) {
  Game().Expect(IsCar(car), "seat object of something that is not a car");
  return SeatObjectOf(car, seat);
}
int32_t SCarColour(uint8_t* car, int index) {
  Game().Expect(IsCar(car) && (index == 0 || index == 1), "car colour query arguments");
  return At<uint8_t>(car, static_cast<int>(car::kColours) + index);
}

void* SRegistrySetup(uint8_t* record, int type, const char* name) {
  Game().Expect(record == g_world.setupRecord && type > 0 && name != nullptr, "registry set-up arguments");
  Game().Log("registry set-up " + std::to_string(type) + " " + name);
  return g_world.setup;
}

void SPhysicsReset(uint8_t* record, int a) {
  Game().Expect(CarOfPhysics(record) != nullptr && a == -1, "car physics reset arguments");
  FaultIfChosen("PhysicsReset", "car physics reset (chosen to fault)");
}
void SSetEngine2(uint8_t* record, float value) {
  uint8_t* car = CarOfPhysics(record);
  Game().Expect(car != nullptr && std::isfinite(value), "car engine value 2 arguments");
  At<float>(car, car::kEngine2) = value;
}
void SSetVelocity(uint8_t* record, const float* v, int one) {
  uint8_t* car = CarOfPhysics(record);
  Game().Expect(car != nullptr && v != nullptr && one == 1, "car velocity arguments");
  Game().Expect(std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]), "car velocity not finite");
  std::memcpy(car + car::kVelocity, v, 12);
}
template <int Bit>
void SSetFlag(uint8_t* car, bool on) {
  Game().Expect(IsCar(car), "car switch of no car");
  if (Bit < 2) {
    At<uint8_t>(car, car::kFlagByte) =
        static_cast<uint8_t>((At<uint8_t>(car, car::kFlagByte) & ~(1u << Bit)) | (on ? 1u << Bit : 0));
  } else {
    At<uint32_t>(car, car::kFlagWord) = (At<uint32_t>(car, car::kFlagWord) & ~0x40u) | (on ? 0x40u : 0);
  }
  Game().Log("car switch " + std::to_string(Bit) + (on ? " on" : " off"));
}

uint8_t* SRequestModelByPath(void* manager, const char* path) {
  Game().Expect(manager == reinterpret_cast<void*>(Base() + kModelManager) && path != nullptr,
                "car model request arguments");
  const std::string text = path;
  bool exists = false;
  for (const std::string& name : Game().options.carModels) exists = exists || text == "/sds/Cars/" + name + ".sds";
  CarRequest request;
  request.request = StandinGame::Current()->Allocate(0x40);
  request.exists = exists;
  request.ticksLeft = Game().options.carModelLoadTicks;
  At<int32_t>(request.request, modelRequest::kState) = 1;
  g_world.requests.push_back(request);
  Game().Log("RequestModelByPath " + text);
  return request.request;
}

// The character's car command: in (at the seat) or out, walking or at once. A later command replaces a walk that
// is under way; it hands out no handle.
uintptr_t SCarCommand(void* behaviour, uint8_t* car, int mode, int seat, bool atOnce) {
  uint8_t* character = Game().EntityOfBehaviour(behaviour);
  Game().Expect(character != nullptr && IsCar(car), "car command off a character or a car");
  Game().Expect((mode == 1 && seat >= 0 && seat < kSeats) || (mode == 2 && seat == 0), "car command mode or seat");
  Game().Log(std::string("CarCommand ") + (mode == 1 ? "in" : "out") + " seat " + std::to_string(seat) +
             (atOnce ? " at once" : " walking"));
  g_world.walking.erase(character);
  if (mode == 1 && !atOnce && Game().options.walkingEntryTicks > 0) {
    g_world.walking[character] = WalkingEntry{car, seat, Game().options.walkingEntryTicks};
    return 0;
  }
  Game().SeatInCar(character, car, mode == 1 ? seat : -1);
  return 0;
}

// The entity table's delete: the entity leaves its group and the world.
void STableDelete(uint8_t* table, uint8_t* entity) {
  Game().Expect(table == At<uint8_t*>(reinterpret_cast<void*>(Base()), kEntityTable) && Game().IsEntity(entity),
                "entity table delete arguments");
  Game().Expect(Game().LeaveEntityTable(entity), "entity table delete of an entity it no longer holds");
  const bool car = IsCar(entity);
  Game().Log(std::string(car ? "DeleteEntity car" : "DeleteEntity character"));
  Game().EndEntity(entity);
}

// The game's Lua: the entity wrapper knows the cars by name (anything else it asks the wrapper before it), and a
// car tells the local player's seat (1-based, 0 when the player is not in it).
constexpr const char* kCarObjects = R"lua(
local previous = game.entitywrapper
game.entitywrapper = setmetatable({}, {__index = function(_, method)
  if method ~= "GetEntityByName" then return previous[method] end
  return function(self, name)
    if seatOf(name) == nil then return previous:GetEntityByName(name) end
    log("game.entitywrapper:GetEntityByName(" .. string.format("%q", name) .. ")")
    return recorder(name, {GetActualPlayerSeatIndex = function() return seatOf(name) end})
  end
end})
)lua";

int LuaSeatOf(lua_State* L) {
  const char* name = lua_tolstring(L, 1, nullptr);
  uint8_t* car = name != nullptr ? Game().FindCar(name) : nullptr;
  if (car == nullptr) return 0;
  int seat = 0;
  for (int s = 0; s < kSeats; ++s)
    if (Game().Player() != nullptr && Game().Occupant(car, s) == Game().Player()) seat = s + 1;
  lua_pushinteger(L, seat);
  return 1;
}

}  // namespace

int StandinLuaLog(lua_State* L);
const char* RecorderLua();  // StandinLua.cpp

void SetUpCarObjects(lua_State* L);
void SetUpCarObjects(lua_State* L) {
  const std::string chunk = std::string("\nlocal log, seatOf = ...") + RecorderLua() + kCarObjects;
  if (luaL_loadbufferx(L, chunk.data(), chunk.size(), "=standin-cars", "t") != 0) return;
  lua_pushcfunction(L, &StandinLuaLog);
  lua_pushcfunction(L, &LuaSeatOf);
  lua_pcallk(L, 2, 0, 0, 0, nullptr);
  lua_settop(L, 0);
}

void StandinGame::BuildCarWorld() {
  g_world = CarWorld{};
  g_world.carTable = Allocate(64 * 8);
  auto* table = reinterpret_cast<uintptr_t*>(g_world.carTable);
  const uintptr_t* humanTable = At<uintptr_t*>(image, kHumanTableHolder);
  for (int i = 0; i < 64; ++i) table[i] = humanTable[i];
  table[3] = reinterpret_cast<uintptr_t>(&SCarRegistrySetup);
  table[4] = reinterpret_cast<uintptr_t>(&SCarSetup);
  table[32] = reinterpret_cast<uintptr_t>(&SCarSetPosition);
  table[33] = reinterpret_cast<uintptr_t>(&SCarSetDirection);
  table[34] = reinterpret_cast<uintptr_t>(&SCarSetRotation);
  table[38] = reinterpret_cast<uintptr_t>(&SCarReadRotation);
  table[44] = reinterpret_cast<uintptr_t>(&SCarSetModel);
  table[kSeatCountSlot] = reinterpret_cast<uintptr_t>(&SCarSeatCount);
  table[kSeatObjectSlot] = reinterpret_cast<uintptr_t>(&SCarSeatObject);
  table[kColourSlot] = reinterpret_cast<uintptr_t>(&SCarColour);

  // The entity registry: its record at +0xA0 is what the set-up call is asked with.
  uint8_t* registry = Allocate(0x100);
  g_world.setupRecord = Allocate(0x40);
  g_world.setup = Allocate(0x40);
  At<uint8_t*>(registry, registry::kSetupRecord) = g_world.setupRecord;
  At<uint8_t*>(image, kEntityRegistry) = registry;

  // The entity table gets its delete call and room for the traffic's character groups.
  uint8_t* record = At<uint8_t*>(image, kEntityTable);
  for (auto& slot : g_world.tableTable) slot = humanTable[0];
  g_world.tableTable[kTableDeleteSlot] = reinterpret_cast<uintptr_t>(&STableDelete);
  At<uintptr_t*>(record, 0) = g_world.tableTable;
  uint8_t** groups = reinterpret_cast<uint8_t**>(Allocate(32 * 8));
  uint8_t** old = At<uint8_t**>(record, entityTable::kGroupsBegin);
  const ptrdiff_t count = At<uint8_t**>(record, entityTable::kGroupsEnd) - old;
  for (ptrdiff_t i = 0; i < count; ++i) groups[i] = old[i];
  At<uint8_t**>(record, entityTable::kGroupsBegin) = groups;
  At<uint8_t**>(record, entityTable::kGroupsEnd) = groups + count;

  const std::pair<uintptr_t, const void*> functions[] = {
      {kRegistrySetup, reinterpret_cast<const void*>(&SRegistrySetup)},
      {kRequestModelByPath, reinterpret_cast<const void*>(&SRequestModelByPath)},
      {kCarPhysicsReset, reinterpret_cast<const void*>(&SPhysicsReset)},
      {kCarSetEngine2, reinterpret_cast<const void*>(&SSetEngine2)},
      {kCarSetVelocity, reinterpret_cast<const void*>(&SSetVelocity)},
      {kCarSetFlag[0], reinterpret_cast<const void*>(&SSetFlag<0>)},
      {kCarSetFlag[1], reinterpret_cast<const void*>(&SSetFlag<1>)},
      {kCarSetFlag[2], reinterpret_cast<const void*>(&SSetFlag<2>)},
      {kCarCommand, reinterpret_cast<const void*>(&SCarCommand)},
  };
  for (const auto& [offset, function] : functions) PutStub(offset, function);
}

void StandinGame::MakeCar(uint8_t* car) {
  At<uintptr_t>(car, 0) = reinterpret_cast<uintptr_t>(g_world.carTable);
  uint8_t* physics = Allocate(0x40);
  At<uint8_t*>(car, car::kPhysics) = physics;
  At<int32_t>(car, entity::kModelId) = -1;
  At<uint8_t*>(car, car::kDescriptor) = nullptr;
  std::memset(car + car::kVelocity, 0, 12);
  for (uintptr_t f :
       {int{car::kEngine3}, int{car::kEngine4}, int{car::kEngine2}, int{car::kEngine1}, int{car::kEngine1Copy}})
    At<float>(car, f) = 0;
  At<uint32_t>(car, car::kFlagWord) = 0;
  At<uint8_t>(car, car::kFlagByte) = 0;
  At<uint8_t>(car, car::kColours) = 0;
  At<uint8_t>(car, car::kColours + 1) = 0;
  std::vector<uint8_t*>& seats = g_world.seats[car];
  seats.clear();
  for (int seat = 0; seat < kSeats; ++seat) {
    seats.push_back(Allocate(0x20));
    At<uint8_t*>(seats.back(), seat::kOccupant) = nullptr;
  }
  const float identity[4] = {0, 0, 0, 1};
  PutRotation(car, identity);
  // An ended car's memory made again is a new car.
  std::erase(g_world.cars, car);
  g_world.destroyed.erase(car);
  std::erase_if(g_world.physics, [car](const auto& entry) { return entry.second == car; });
  g_world.physics[physics] = car;
  g_world.cars.push_back(car);
}

void StandinGame::AdvanceCars() {
  // A character that walked to a seat someone else took meanwhile sits down in it all the same: the game keeps
  // one of them there, and the other's car names seats that do not hold it.
  for (auto it = g_world.walking.begin(); it != g_world.walking.end();) {
    auto& [character, entry] = *it;
    if (--entry.ticksLeft > 0) {
      ++it;
      continue;
    }
    if (IsEntity(character) && IsCar(entry.car)) {
      uint8_t* holder = Occupant(entry.car, entry.seat);
      if (holder != nullptr && holder != character)
        Report("car entry: a character walked into seat " + std::to_string(entry.seat) + ", which another holds");
      SeatInCar(character, entry.car, entry.seat);
    }
    it = g_world.walking.erase(it);
  }
  for (CarRequest& r : g_world.requests) {
    if (At<int32_t>(r.request, modelRequest::kState) != 1 || --r.ticksLeft > 0) continue;
    if (!r.exists) {
      At<int32_t>(r.request, modelRequest::kState) = 3;
      continue;
    }
    // A loaded model: the model id at +0x218 of the record at +8 of the record at +0x20.
    uint8_t* model = Allocate(0x40);
    uint8_t* inner = Allocate(0x20);
    uint8_t* record = Allocate(0x220);
    At<int32_t>(record, carModel::kModelId) = g_world.nextModelId++;
    At<uint8_t*>(inner, carModel::kRecord) = record;
    At<uint8_t*>(model, carModel::kInner) = inner;
    g_world.carModels.insert(model);
    At<uint8_t*>(r.request, modelRequest::kModel) = model;
    At<int32_t>(r.request, modelRequest::kState) = 2;
  }
  for (uint8_t* car : g_world.cars) {
    if ((At<uint32_t>(car, entity::kFlags) & kEntityActive) == 0) continue;
    float* m = MatrixOf(car);
    const float* v = reinterpret_cast<const float*>(car + car::kVelocity);
    for (int axis = 0; axis < 3; ++axis) m[axis * 4 + 3] += v[axis] * kTickSeconds;
    // Who sits in a car goes where it goes.
    for (int seat = 0; seat < kSeats; ++seat) {
      uint8_t* occupant = Occupant(car, seat);
      if (occupant != nullptr && IsEntity(occupant)) SetEntityPosition(occupant, m[3], m[7], m[11]);
    }
  }
}

void StandinGame::CheckSeats() {
  const auto report = [this](uint8_t* entity, uint8_t* named, const std::string& what) {
    if (seatFaults.insert({entity, named}).second) Report(what);
  };
  for (uint8_t* car : g_world.cars) {
    if (!IsCar(car)) continue;
    for (int seat = 0; seat < kSeats; ++seat) {
      uint8_t* occupant = Occupant(car, seat);
      if (occupant == nullptr) continue;
      if (!IsEntity(occupant)) {
        report(car, occupant, "car update: seat " + std::to_string(seat) + " holds an ended character");
      } else if (At<uint8_t*>(occupant, character::kCar) != car) {
        report(car, occupant, "car update: seat " + std::to_string(seat) + " holds a character that sits elsewhere");
      }
    }
  }
  std::vector<uint8_t*> seated;
  {
    std::lock_guard lock(worldLock);
    for (const auto& [entity, parts] : entities)
      if ((parts.type == 14 || parts.type == 16) && At<uint8_t*>(entity, character::kCar) != nullptr)
        seated.push_back(entity);
  }
  for (uint8_t* character : seated) {
    uint8_t* car = At<uint8_t*>(character, character::kCar);
    bool held = false;
    for (int seat = 0; seat < kSeats && IsCar(car); ++seat) held = held || Occupant(car, seat) == character;
    if (!IsCar(car)) {
      report(character, car, "character update: +0x80 names an ended car");
    } else if (!held) {
      report(character, car, "character update: +0x80 names a car whose seats do not hold it");
    }
  }
}

bool StandinGame::IsCarModel(const void* model) { return g_world.carModels.count(model) != 0; }

void StandinGame::ForgetWalkingEntry(uint8_t* entity) {
  g_world.walking.erase(entity);
  std::erase_if(g_world.walking, [entity](const auto& walk) { return walk.second.car == entity; });
}

void StandinGame::CarDestroyed(uint8_t* entity) {
  if (IsCar(entity)) g_world.destroyed.insert(entity);
}

bool StandinGame::IsRegistrySetup(const void* setup) { return setup != nullptr && setup == g_world.setup; }

uint8_t* StandinGame::Occupant(uint8_t* car, int seat) {
  uint8_t* object = SeatObjectOf(car, seat);
  return object != nullptr ? At<uint8_t*>(object, seat::kOccupant) : nullptr;
}

void StandinGame::SeatInCar(uint8_t* character, uint8_t* car, int seat) {
  // Getting into a car leaves the one the character sat in.
  for (uint8_t* from : {At<uint8_t*>(character, character::kCar), car}) {
    for (int s = 0; s < kSeats && IsCar(from); ++s) {
      if (Occupant(from, s) == character) At<uint8_t*>(SeatObjectOf(from, s), seat::kOccupant) = nullptr;
    }
  }
  if (seat < 0) {
    At<uint8_t*>(character, character::kCar) = nullptr;
    const float* m = MatrixOf(car);
    SetEntityPosition(character, m[3] + 2, m[7], m[11]);
    return;
  }
  At<uint8_t*>(SeatObjectOf(car, seat), seat::kOccupant) = character;
  At<uint8_t*>(character, character::kCar) = car;
}

uint8_t* StandinGame::FindCar(const std::string& name) {
  const uint64_t hash = Fnv1a64(name);
  // The newest first: a destroyed car keeps its name.
  for (auto car = g_world.cars.rbegin(); car != g_world.cars.rend(); ++car)
    if (At<uint64_t>(*car, entity::kNameHash) == hash) return *car;
  return nullptr;
}

std::vector<uint8_t*> StandinGame::Cars() { return g_world.cars; }

StandinCarView StandinGame::ViewCar(uint8_t* car) {
  StandinCarView view;
  const float* m = MatrixOf(car);
  view.position[0] = m[3];
  view.position[1] = m[7];
  view.position[2] = m[11];
  view.heading = std::atan2(-m[1], m[5]);
  std::memcpy(view.velocity, car + car::kVelocity, 12);
  view.engine[0] = At<float>(car, car::kEngine1);
  view.engine[1] = At<float>(car, car::kEngine2);
  view.engine[2] = At<float>(car, car::kEngine3);
  view.engine[3] = At<float>(car, car::kEngine4);
  view.flags = static_cast<uint8_t>((At<uint8_t>(car, car::kFlagByte) & 3) |
                                    ((At<uint32_t>(car, car::kFlagWord) & 0x40) ? 4 : 0));
  view.active = IsActive(car);
  view.destroyed = g_world.destroyed.count(car) != 0;
  return view;
}

uint8_t* StandinGame::TrafficCar(const std::string& model, float x, float y, float z, uint8_t colour1,
                                 uint8_t colour2) {
  auto* car = static_cast<uint8_t*>(CreateEntityImpl(18));
  if (car == nullptr) return nullptr;
  uint8_t* descriptor = Allocate(0x40);
  char* name = reinterpret_cast<char*>(Allocate(64));
  std::memset(name, 0, 64);
  std::strncpy(name, model.c_str(), 63);
  At<char*>(descriptor, descriptor::kName) = name;
  At<uint8_t*>(car, car::kDescriptor) = descriptor;
  At<uint8_t>(car, car::kColours) = colour1;
  At<uint8_t>(car, car::kColours + 1) = colour2;
  At<int32_t>(car, entity::kModelId) = g_world.nextModelId++;
  SetEntityPosition(car, x, y, z);
  At<uint32_t>(car, entity::kFlags) |= kEntityActive | kEntityReady;
  return car;
}

uint8_t* StandinGame::TrafficPed(const std::string& modelName, float x, float y, float z) {
  uint8_t* ped = NewEntity(14, "traffic " + modelName);
  if (ped == nullptr) return nullptr;
  if (!JoinTrafficGroup(ped, modelName)) {
    EndEntity(ped);
    return nullptr;
  }
  SetEntityPosition(ped, x, y, z);
  At<uint32_t>(ped, entity::kFlags) |= kEntityActive | kEntityReady;
  return ped;
}

bool StandinGame::JoinTrafficGroup(uint8_t* character, const std::string& modelName) {
  const std::string path = "/sds/" + modelName + ".sds";
  uint8_t*& group = g_world.trafficGroups[path];
  if (group == nullptr) {
    // The traffic loads the model: the model's text is its path, which the traffic-model function is asked for.
    auto* wrapper = static_cast<uint8_t*>(RequestModelImpl(path.c_str(), 9));
    if (wrapper == nullptr) return false;
    char* text = At<char*>(wrapper, modelWrapper::kObject);
    std::memset(text, 0, modelWrapper::kPathBytes);
    std::strncpy(text, path.c_str(), modelWrapper::kPathBytes - 1);
    At<uint8_t>(wrapper, modelWrapper::kLoaded) = 1;
    void* model =
        reinterpret_cast<void* (*)(void*, uintptr_t, uintptr_t, uintptr_t)>(image + kModelOfWrapper)(wrapper, 0, 0, 0);
    group = Allocate(0x80);
    At<uint32_t>(group, group::kType) = entityType::kHuman;
    uint8_t* valueRecord = Allocate(0x20);
    At<void*>(valueRecord, group::kValue) = model;
    At<uint8_t*>(group, group::kValueRecord) = valueRecord;
    uint8_t* entries = Allocate(kGroupEntries * 16);
    At<uint8_t*>(group, group::kEntriesBegin) = entries;
    At<uint8_t*>(group, group::kEntriesEnd) = entries;
    uint8_t* record = At<uint8_t*>(image, kEntityTable);
    uint8_t**& end = At<uint8_t**>(record, entityTable::kGroupsEnd);
    *end++ = group;
  }
  LeaveEntityTable(character);
  uint8_t*& end = At<uint8_t*>(group, group::kEntriesEnd);
  At<uint8_t*>(end, group::kEntryEntity) = character;
  At<uint8_t>(end, group::kEntryInUse) = 1;
  end += group::kEntryBytes;
  return true;
}

void StandinGame::PlayAnimationOf(uint8_t* character, const char* name) {
  uintptr_t handle[2] = {0, 0};
  reinterpret_cast<uintptr_t (*)(void*, void*, const char*, uint32_t, uintptr_t, uintptr_t, float, float, float)>(
      image + kPlayAnimation)(At<void*>(character, character::kBehaviour), handle, name, 1, 0, 0, 0.0f, 0.3f, 0.3f);
}

}  // namespace qor::standin
