#pragma once
// Message ids and connection states of the game-server protocol.

#include <cstdint>

#include "shared/LauncherClientContract.h"

namespace qor::client {

// ENet channel 0 carries every reliable message, channel 1 the unreliable sequenced states.
inline constexpr uint8_t kReliableChannel = 0;
inline constexpr uint8_t kStateChannel = 1;

enum class ConnectionState : int32_t { Idle = 0, Connecting = 1, Connected = 2, Joined = 3 };

enum class ClientMsg : uint8_t {
  Hello = 1,
  PlayerState = 2,
  ScriptEvent = 64,
  Ready = 65,
  VehicleState = 66,
  DamageTaken = 67,
  Chat = 68,
  Hit = 69,
  FightStart = 70,
  TrafficCars = 71,
  MeleeAction = 72,
  Shot = 73,
  VehicleSeats = 74,
  TrafficPeds = 75,
  EnteredTrafficCar = 77,
  TrafficPedDetails = 80,
  ResourceRequest = 85,
};

enum class ServerMsg : uint8_t {
  Welcome = 3,
  Reject = 4,
  PlayerJoined = 5,
  PlayerLeft = 6,
  PlayerStates = 7,
  ResourceManifest = 8,
  ScriptEvent = 9,
  SetSkin = 10,
  SetPosition = 11,
  SetMoney = 12,
  UpdateWorldSettings = 13,
  VehicleStreamIn = 14,
  VehicleStreamOut = 15,
  VehicleState = 16,
  PlayersStreamOut = 17,
  SetHealth = 18,
  Kill = 19,
  Respawn = 20,
  DamageRules = 21,
  Chat = 22,
  GiveWeapon = 23,
  RemoveWeapon = 24,
  SelectWeapon = 25,
  SetOption = 26,
  PutInVehicle = 27,
  PlayAnimation = 28,
  LabelSet = 29,
  LabelRemove = 30,
  SetWalkStyle = 31,
  SetControlStyle = 32,
  ResourceCount = 33,
  FightStart = 34,
  EntityNative = 35,
  ServerClock = 36,
  TrafficRole = 37,
  MeleeAction = 38,
  Presence = 39,
  BlipSet = 40,
  BlipRemove = 41,
  Shot = 42,
  ResourceStop = 76,
  AdoptTrafficCar = 78,
  DropTrafficCar = 79,
  ResourceFile = 86,
  ObjectSpawn = 87,
  ObjectDespawn = 88,
  ObjectMove = 89,
};

// Ids below this are players; from here up the server controls the character.
inline constexpr uint16_t kFirstServerCharacterId = 0x8000;
// The script API's server characters.
inline constexpr uint16_t kFirstScriptNpcId = 0xE000;
inline constexpr uint16_t kLastScriptNpcId = 0xFFFE;
inline constexpr uint16_t kNoPlayer = 0xFFFF;

}  // namespace qor::client
