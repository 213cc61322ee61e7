#include "client/game/engine/CarAccess.h"

#include "client/game/GameCall.h"
#include "client/game/engine/CharacterAccess.h"
#include "client/game/engine/EngineAccess.h"
#include "client/game/engine/EngineGuard.h"
#include "client/game/engine/GameLayout.h"
#include "client/game/engine/GameOffsets.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace qor::client {
namespace {
constexpr size_t kMaxCars = 512;
constexpr int kMaxSeats = 16;
constexpr int kEntityTableDeleteSlot = 5;  // (table, entity)
uintptr_t At(const void* p, uintptr_t offset) { return reinterpret_cast<uintptr_t>(p) + offset; }
}  // namespace

uint32_t TrafficIdOf(const void* car) {
  const uint64_t a = reinterpret_cast<uint64_t>(car);
  return static_cast<uint32_t>(a >> 32) ^ static_cast<uint32_t>(a);
}

void* FindCarByTrafficId(uint32_t id) {
  void* cars[kMaxCars];
  const size_t count = EnumerateGameCars(cars, kMaxCars);
  for (size_t i = 0; i < count; ++i)
    if (TrafficIdOf(cars[i]) == id) return cars[i];
  return nullptr;
}

bool ReadCarRotation(void* car, Quat& out) {
  float q[4] = {0, 0, 0, 1};
  if (!Guarded([&] { CallSlot<uintptr_t>(car, 38, q); })) return false;
  out = Quat{-q[0], -q[1], -q[2], q[3]};
  return true;
}

bool ReadCarVelocityEngine12(void* car, Vec3& velocity, float& engine1, float& engine2) {
  return SafeReadVec3(At(car, layout::car::kVelocity), velocity) &&
         SafeRead32(At(car, layout::car::kEngine1), &engine1) && SafeRead32(At(car, layout::car::kEngine2), &engine2);
}

bool ReadCarEngine34(void* car, float& engine3, float& engine4) {
  return SafeRead32(At(car, layout::car::kEngine3), &engine3) && SafeRead32(At(car, layout::car::kEngine4), &engine4);
}

uint8_t ReadCarFlags(void* car) {
  uint8_t switches = 0;
  uint32_t state = 0;
  uint8_t flags = 0;
  if (SafeRead8(At(car, layout::car::kSwitches), switches)) flags |= switches & 3;
  if (SafeRead32(At(car, layout::car::kState), &state) && (state & layout::car::kStateSwitch2) != 0) flags |= 4;
  return flags;
}

bool SetCarEngine34(void* car, float engine3, float engine4) {
  return Guarded([&] {
    FieldAt<float>(car, layout::car::kEngine3) = engine3;
    FieldAt<float>(car, layout::car::kEngine4) = engine4;
  });
}

bool SetCarEngine1(void* car, float value) {
  return Guarded([&] {
    FieldAt<float>(car, layout::car::kEngine1) = value;
    FieldAt<float>(car, layout::car::kEngine1Copy) = value;
  });
}

bool SetCarEngine2(void* car, float value) {
  return Guarded(
      [&] { CallGame<uintptr_t>(offsets::kCarSetEngine2, FieldAt<void*>(car, layout::car::kVehicle), value); });
}

bool SetCarVelocity(void* car, const Vec3& velocity) {
  return Guarded(
      [&] { CallGame<uintptr_t>(offsets::kCarSetVelocity, FieldAt<void*>(car, layout::car::kVehicle), &velocity, 1); });
}

bool SetCarFlags(void* car, uint8_t flags) {
  const uint8_t now = ReadCarFlags(car);
  const uintptr_t setters[3] = {offsets::kCarSetFlag0, offsets::kCarSetFlag1, offsets::kCarSetFlag2};
  bool ok = true;
  for (int bit = 0; bit < 3; ++bit) {
    const bool wanted = (flags >> bit) & 1;
    if (wanted == static_cast<bool>((now >> bit) & 1)) continue;
    const uintptr_t setter = setters[bit];
    ok = Guarded([&] { CallGame<uintptr_t>(setter, car, wanted); }) && ok;
  }
  return ok;
}

int32_t VehicleSeatCount(void* car) {
  int32_t count = 0;
  return Guarded([&] { count = CallSlot<int32_t>(car, offsets::kCarSeatCountSlot); }) ? count : 0;
}

void* CarSeatObject(void* car, int32_t seat) {
  void* object = nullptr;
  return Guarded([&] { object = CallSlot<void*>(car, offsets::kCarSeatObjectSlot, seat); }) ? object : nullptr;
}

void* SeatOccupant(void* seatObject) {
  return seatObject != nullptr ? reinterpret_cast<void*>(ReadPtrOrNull(At(seatObject, layout::seat::kOccupant)))
                               : nullptr;
}

int32_t VehicleSeatOf(void* car, void* character) {
  if (character == nullptr) return -1;
  const int32_t seats = std::min(VehicleSeatCount(car), kMaxSeats);
  for (int32_t seat = 0; seat < seats; ++seat) {
    if (SeatOccupant(CarSeatObject(car, seat)) == character) return seat;
  }
  return -1;
}

bool ReadCarColours(void* car, uint8_t out[2]) {
  for (int index = 0; index < 2; ++index) {
    int32_t colour = 0;
    Guarded([&] { colour = CallSlot<int32_t>(car, offsets::kCarColourSlot, index); });
    out[index] = static_cast<uint8_t>(std::clamp(colour, 0, 255));
  }
  return true;
}

bool ReadCarModelName(void* car, char* buffer, size_t size) {
  if (size == 0) return false;
  const uintptr_t descriptor = ReadPtrOrNull(At(car, layout::car::kModelDescriptor));
  if (descriptor == 0) return false;
  const char* text = reinterpret_cast<const char*>(ReadPtrOrNull(descriptor + layout::carModelDescriptor::kName));
  const std::string name = ReadGameTextPrefix(text, size - 1);
  if (name.empty()) return false;
  std::memcpy(buffer, name.data(), name.size());
  buffer[name.size()] = '\0';
  return true;
}

bool ReadCarState(void* car, VehicleStateData& state) {
  float m[12];
  if (!ReadEntityMatrix(car, m)) return false;
  state.position = Vec3{m[3], m[7], m[11]};
  ReadCarRotation(car, state.rotation);
  ReadCarVelocityEngine12(car, state.velocity, state.engine[0], state.engine[1]);
  ReadCarEngine34(car, state.engine[2], state.engine[3]);
  state.flags = ReadCarFlags(car);
  return true;
}

int32_t EmptyCar(void* car) {
  if (car == nullptr) return 0;
  int32_t told = 0;
  void* local = LocalPlayerEntity();
  if (local != nullptr && CarOfCharacter(local) == car && CarCommand(local, car, 0, false, true)) ++told;
  const int32_t seats = std::min(VehicleSeatCount(car), kMaxSeats);
  for (int32_t seat = 0; seat < seats; ++seat) {
    void* occupant = SeatOccupant(CarSeatObject(car, seat));
    if (occupant != nullptr && CarCommand(occupant, car, 0, false, true)) ++told;
  }
  return told;
}

bool TakeOutOfCar(void* character) {
  void* car = character != nullptr ? CarOfCharacter(character) : nullptr;
  return car != nullptr && CarCommand(character, car, 0, false, true);
}

int32_t DeleteGameEntities(void* const* entities, size_t count, void* spare) {
  int32_t deleted = 0;
  bool noTable = false;
  const bool ok = Guarded([&] {
    void* table = *GameAddress<void*>(offsets::kEntityTable);
    if (table == nullptr) {
      noTable = true;
      return;
    }
    for (size_t i = 0; i < count; ++i) {
      if (entities[i] == nullptr || entities[i] == spare) continue;
      CallSlot<void>(table, kEntityTableDeleteSlot, entities[i]);
      ++deleted;
    }
  });
  if (noTable) return 0;
  return ok ? deleted : -1;
}

}  // namespace qor::client
