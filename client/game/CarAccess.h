#pragma once
// Guarded engine access to cars: the engine values and switch states of VehicleStateData.

#include <cstdint>

#include "client/game/GameTypes.h"

namespace qor::client {

void* FindCarByTrafficId(uint32_t id);  // null
uint32_t TrafficIdOf(const void* car);  // high 32 bits exclusive-or low 32 bits of the address
bool ReadCarRotation(void* car, Quat& out);
bool ReadCarVelocityEngine12(void* car, Vec3& velocity, float& engine1, float& engine2);
bool ReadCarEngine34(void* car, float& engine3, float& engine4);
uint8_t ReadCarFlags(void* car);
bool SetCarEngine34(void* car, float engine3, float engine4);
bool SetCarEngine1(void* car, float value);
bool SetCarEngine2(void* car, float value);
bool SetCarVelocity(void* car, const Vec3& velocity);
bool SetCarFlags(void* car, uint8_t flags);

}  // namespace qor::client
