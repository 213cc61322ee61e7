#pragma once
// The server's messages to the local player, and the client's state and damage reports, as the server writes
// and reads them (from the message tables alone).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qor::test::wire {

std::vector<uint8_t> BuildSetSkin(uint16_t player, const std::string& model);
std::vector<uint8_t> BuildSetPosition(float x, float y, float z, float heading);
std::vector<uint8_t> BuildSetHealth(float percent);
std::vector<uint8_t> BuildKill();
std::vector<uint8_t> BuildRespawn(float x, float y, float z, float heading, float health);
std::vector<uint8_t> BuildGiveWeapon(uint8_t weapon, uint16_t ammunition);
std::vector<uint8_t> BuildSelectWeapon(uint8_t weapon);
// 0xFFFF: out of the car the player sits in. atOnce 0: animated.
std::vector<uint8_t> BuildPutInVehicle(uint16_t vehicle, uint8_t seat, uint8_t atOnce);

// A full player state, client to server.
struct FullState {
  float x = 0, y = 0, z = 0, heading = 0;
  uint8_t moveState = 0;
  uint16_t vehicle = 0;
  uint8_t seat = 0;
  float health = 0;
  uint8_t weapon = 0;
  bool aiming = false;
};
std::optional<FullState> ParsePlayerState(const std::vector<uint8_t>& message);

struct DamageTaken {
  float damage = 0;
  uint8_t kind = 0;
  uint16_t attacker = 0;
  bool died = false;
};
std::optional<DamageTaken> ParseDamageTaken(const std::vector<uint8_t>& message);

}  // namespace qor::test::wire
