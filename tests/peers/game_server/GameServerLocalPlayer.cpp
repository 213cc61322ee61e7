#include "tests/peers/game_server/GameServerLocalPlayer.h"

#include "tests/peers/game_server/GameServerWire.h"

namespace qor::test::wire {

std::vector<uint8_t> BuildSetSkin(uint16_t player, const std::string& model) {
  return Bytes().U8(10).U16(player).Str(model).data;
}

std::vector<uint8_t> BuildSetPosition(float x, float y, float z, float heading) {
  return Bytes().U8(11).Vec(x, y, z).F32(heading).data;
}

std::vector<uint8_t> BuildSetHealth(float percent) { return Bytes().U8(18).F32(percent).data; }

std::vector<uint8_t> BuildKill() { return Bytes().U8(19).data; }

std::vector<uint8_t> BuildRespawn(float x, float y, float z, float heading, float health) {
  return Bytes().U8(20).Vec(x, y, z).F32(heading).F32(health).data;
}

std::vector<uint8_t> BuildGiveWeapon(uint8_t weapon, uint16_t ammunition) {
  return Bytes().U8(23).U8(weapon).U16(ammunition).data;
}

std::vector<uint8_t> BuildSelectWeapon(uint8_t weapon) { return Bytes().U8(25).U8(weapon).data; }

std::vector<uint8_t> BuildPutInVehicle(uint16_t vehicle, uint8_t seat, uint8_t atOnce) {
  return Bytes().U8(27).U16(vehicle).U8(seat).U8(atOnce).data;
}

std::optional<FullState> ParsePlayerState(const std::vector<uint8_t>& message) {
  Reader r(message);
  if (r.Int(1) != 2) return std::nullopt;
  FullState s;
  s.x = r.F32();
  s.y = r.F32();
  s.z = r.F32();
  s.heading = r.F32();
  s.moveState = static_cast<uint8_t>(r.Int(1));
  s.vehicle = static_cast<uint16_t>(r.Int(2));
  s.seat = static_cast<uint8_t>(r.Int(1));
  s.health = r.F32();
  s.weapon = static_cast<uint8_t>(r.Int(1));
  s.aiming = r.Int(1) != 0;
  if (s.aiming) {
    r.F32();
    r.F32();
    r.F32();
  }
  if (!r.Done()) return std::nullopt;
  return s;
}

std::optional<DamageTaken> ParseDamageTaken(const std::vector<uint8_t>& message) {
  Reader r(message);
  if (r.Int(1) != 67) return std::nullopt;
  DamageTaken d;
  d.damage = r.F32();
  d.kind = static_cast<uint8_t>(r.Int(1));
  d.attacker = static_cast<uint16_t>(r.Int(2));
  d.died = r.Int(1) != 0;
  if (!r.Done()) return std::nullopt;
  return d;
}

}  // namespace qor::test::wire
