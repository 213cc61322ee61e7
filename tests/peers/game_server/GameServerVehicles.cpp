#include "tests/peers/game_server/GameServerVehicles.h"

#include <cmath>

namespace qor::test::wire {
namespace {

void PutState(Bytes& b, const VehicleWireState& s) {
  for (float v : s.position) b.F32(v);
  for (float v : s.rotation) b.F32(v);
  for (float v : s.velocity) b.F32(v);
  for (float v : s.engine) b.F32(v);
  b.U8(s.flags);
}

VehicleWireState ReadState(Reader& r) {
  VehicleWireState s;
  for (float& v : s.position) v = r.F32();
  for (float& v : s.rotation) v = r.F32();
  for (float& v : s.velocity) v = r.F32();
  for (float& v : s.engine) v = r.F32();
  s.flags = static_cast<uint8_t>(r.Int(1));
  return s;
}

}  // namespace

VehicleWireState VehicleOnCircle(const float around[3], float radius, float period, double t) {
  const double turn = 2 * 3.14159265358979 / period;
  const double angle = t * turn;
  VehicleWireState s;
  s.position = {static_cast<float>(around[0] + radius * std::cos(angle)),
                static_cast<float>(around[1] + radius * std::sin(angle)), around[2]};
  // Facing along the circle: the heading of the direction (-sin a, cos a) is a.
  s.rotation = {0, 0, static_cast<float>(std::sin(angle / 2)), static_cast<float>(std::cos(angle / 2))};
  s.velocity = {static_cast<float>(-radius * turn * std::sin(angle)),
                static_cast<float>(radius * turn * std::cos(angle)), 0};
  s.engine = {0.6f, 0.2f, 0, 0};
  return s;
}

std::vector<uint8_t> BuildVehicleStreamIn(uint16_t vehicle, const std::string& model, const VehicleWireState& s) {
  Bytes b;
  b.U8(14).U16(vehicle).Str(model);
  PutState(b, s);
  return b.data;
}

std::vector<uint8_t> BuildVehicleStreamOut(uint16_t vehicle) { return Bytes().U8(15).U16(vehicle).data; }

std::vector<uint8_t> BuildVehicleState(uint16_t vehicle, const VehicleWireState& s) {
  Bytes b;
  b.U8(16).U16(vehicle);
  PutState(b, s);
  return b.data;
}

std::vector<uint8_t> BuildTrafficRole(bool ours) { return Bytes().U8(37).U8(ours ? 1 : 0).data; }

std::vector<uint8_t> BuildAdoptTrafficCar(uint32_t trafficCar, uint16_t vehicle) {
  return Bytes().U8(78).U32(trafficCar).U16(vehicle).data;
}

std::vector<uint8_t> BuildDropTrafficCar(uint32_t trafficCar) { return Bytes().U8(79).U32(trafficCar).data; }

std::optional<ClientVehicleState> ParseClientVehicleState(const std::vector<uint8_t>& message) {
  Reader r(message);
  if (r.Int(1) != 66) return std::nullopt;
  ClientVehicleState out;
  out.vehicle = static_cast<uint16_t>(r.Int(2));
  out.state = ReadState(r);
  if (!r.Done()) return std::nullopt;
  return out;
}

std::optional<std::vector<TrafficCarEntry>> ParseTrafficCars(const std::vector<uint8_t>& message) {
  Reader r(message);
  if (r.Int(1) != 71) return std::nullopt;
  std::vector<TrafficCarEntry> cars(r.Int(2));
  for (TrafficCarEntry& car : cars) {
    car.id = static_cast<uint32_t>(r.Int(4));
    car.model = r.Str();
    car.colour1 = static_cast<uint8_t>(r.Int(1));
    car.colour2 = static_cast<uint8_t>(r.Int(1));
    car.state = ReadState(r);
  }
  if (!r.Done()) return std::nullopt;
  return cars;
}

std::optional<std::vector<TrafficPedEntry>> ParseTrafficPeds(const std::vector<uint8_t>& message) {
  Reader r(message);
  if (r.Int(1) != 75) return std::nullopt;
  std::vector<TrafficPedEntry> peds(r.Int(2));
  for (TrafficPedEntry& ped : peds) {
    ped.id = static_cast<uint32_t>(r.Int(4));
    ped.model = r.Str();
    for (float& v : ped.position) v = r.F32();
    r.F32();  // heading
    ped.moveState = static_cast<uint8_t>(r.Int(1));
    ped.vehicle = static_cast<uint16_t>(r.Int(2));
    ped.seat = static_cast<uint8_t>(r.Int(1));
    r.F32();   // health
    r.Int(1);  // weapon
    if (r.Int(1) == 1) {
      for (int i = 0; i < 3; ++i) r.F32();
    }
    ped.car = static_cast<uint32_t>(r.Int(4));
  }
  if (!r.Done()) return std::nullopt;
  return peds;
}

}  // namespace qor::test::wire
