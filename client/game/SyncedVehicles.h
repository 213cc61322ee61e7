#pragma once
// The record of one synced vehicle: the game car made (or adopted) for a server vehicle id and what its
// steering keeps between ticks. GameDE holds them (SyncedVehicles.cpp).

#include <cstdint>
#include <string>

#include "client/game/GameTypes.h"

namespace qor::client {

struct SyncedVehicle {
  std::string model;
  void* wrapper = nullptr;  // the car model request; null after a failure
  void* car = nullptr;
  void* owner = nullptr;  // the local character the car was last made owned by
  uint8_t adopted = 0;    // a car of our own traffic that the server turned into this vehicle
  VehicleStateData initialState;
  Vec3 correctionStep;
  float engine1Target = 0;
  float engine1Smoothed = 0;
  float engine3 = 0;
  float engine4 = 0;
  uint8_t flags = 0;
  uint8_t parked = 0;
  float correctionProgress = 0;
  int64_t correctionStart = 0;
  int64_t correctionEnd = 0;  // 0: no correction running
  Quat lastRotation;
  uint8_t missingLogged = 0;  // the model's failure was logged; the record waits for a new spawn
  uint32_t made = 0;          // which of the cars made or adopted this one is
};

// The latest state the server sent for a vehicle.
struct ReceivedVehicleState {
  VehicleStateData state;
  int64_t received = 0;
  bool consumed = false;
};

// A traffic character's place at the last collection.
struct TrafficPedTrack {
  float x = 0, y = 0, z = 0;
  int64_t seen = 0;
};

}  // namespace qor::client
