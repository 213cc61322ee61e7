#pragma once
// The local player's sync state from what the game's memory gave; every read may have failed.

#include <cstdint>
#include <optional>

#include "client/game/GameTypes.h"

namespace qor::client {

struct LocalPlayerReads {
  bool character = false;  // the local character passed the identity check
  bool inCar = false;
  bool matrixRead = false;  // the car's matrix in a car, else the character's
  float matrix[12] = {};
  std::optional<uint8_t> moveState;
  std::optional<float> rawHealth;  // 720 is full health
  int32_t weapon = 0;
  bool aimingBit = false;
  // The main camera, read only when an actual weapon is aimed.
  bool cameraRead = false;
  float camera[12] = {};
  float fieldOfView = 0;
  float aspect = 0;
  std::optional<uint16_t> syncedVehicle;  // the car is a synced vehicle
  uint8_t seat = 0;                       // the local seat that the vehicle step keeps
};

// Whether the camera is worth reading: an actual weapon (not the fists) with the aiming bit set.
bool WantsAimPoint(int32_t weapon, bool aimingBit);

PlayerStateData BuildLocalPlayerState(const LocalPlayerReads& reads);

}  // namespace qor::client
