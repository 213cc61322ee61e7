#pragma once
// Guarded engine access to cars: the engine values and switch states of VehicleStateData.

#include <cstddef>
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

// Seats, looks and the whole sync state of a car, and the entity table's delete call.
int32_t VehicleSeatCount(void* car);                // 0 on a fault
int32_t VehicleSeatOf(void* car, void* character);  // -1 when the character sits in none of its seats
void* CarSeatObject(void* car, int32_t seat);       // null when the car has no such seat or on a fault
void* SeatOccupant(void* seatObject);               // null for an empty seat, a null object or on a fault
bool ReadCarColours(void* car, uint8_t out[2]);     // each clamped to 0..255; a colour that faults reads 0
// The name of the car's model descriptor, cut to size - 1 characters; false without a descriptor or name.
bool ReadCarModelName(void* car, char* buffer, size_t size);
// Position (from the matrix), rotation, velocity, engine values and flags; false when the matrix did not read.
bool ReadCarState(void* car, VehicleStateData& state);
// The game takes nobody out of a car it destroys or deletes, nor a character out of its car, and its own updates
// then read the ended entity through the seat or the character's car: each occupant, the local player first, or
// the character, leaves at once beforehand. How many were told to leave.
int32_t EmptyCar(void* car);
bool TakeOutOfCar(void* character);
// Hands every entity but `spare` to the entity table's delete call: how many went, 0 without the table, -1
// when a fault interrupted.
int32_t DeleteGameEntities(void* const* entities, size_t count, void* spare);

}  // namespace qor::client
