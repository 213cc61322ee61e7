#include "client/game/CarAccess.h"

#include "client/game/EngineAccess.h"
#include "client/game/EngineGuard.h"
#include "client/game/GameCall.h"
#include "client/game/GameOffsets.h"

namespace qor::client {
namespace {
constexpr size_t kMaxCars = 512;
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
  return SafeReadVec3(At(car, 0x360), velocity) && SafeRead32(At(car, 0x620), &engine1) &&
         SafeRead32(At(car, 0x5D0), &engine2);
}

bool ReadCarEngine34(void* car, float& engine3, float& engine4) {
  return SafeRead32(At(car, 0x5C8), &engine3) && SafeRead32(At(car, 0x5CC), &engine4);
}

uint8_t ReadCarFlags(void* car) {
  uint8_t switches = 0;
  uint32_t state = 0;
  uint8_t flags = 0;
  if (SafeRead8(At(car, 0xB7C), switches)) flags |= switches & 3;
  if (SafeRead32(At(car, 0xA00), &state) && (state & 0x40) != 0) flags |= 4;
  return flags;
}

bool SetCarEngine34(void* car, float engine3, float engine4) {
  return Guarded([&] {
    FieldAt<float>(car, 0x5C8) = engine3;
    FieldAt<float>(car, 0x5CC) = engine4;
  });
}

bool SetCarEngine1(void* car, float value) {
  return Guarded([&] {
    FieldAt<float>(car, 0x620) = value;
    FieldAt<float>(car, 0x62C) = value;
  });
}

bool SetCarEngine2(void* car, float value) {
  return Guarded([&] { CallGame<uintptr_t>(offsets::kCarSetEngine2, FieldAt<void*>(car, 0xE0), value); });
}

bool SetCarVelocity(void* car, const Vec3& velocity) {
  return Guarded([&] { CallGame<uintptr_t>(offsets::kCarSetVelocity, FieldAt<void*>(car, 0xE0), &velocity, 1); });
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

}  // namespace qor::client
