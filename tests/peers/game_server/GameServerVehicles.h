#pragma once
// The vehicle and traffic messages of the game-server protocol as the server writes and reads them, from the
// message tables alone.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/peers/game_server/GameServerWire.h"

namespace qor::test::wire {

// The 57-byte vehicle state, both directions.
struct VehicleWireState {
  std::array<float, 3> position{};
  std::array<float, 4> rotation{0, 0, 0, 1};
  std::array<float, 3> velocity{};
  std::array<float, 4> engine{};
  uint8_t flags = 0;
};

// A car driving a circle of `radius` metres round `around` once every `period` seconds, at time t.
VehicleWireState VehicleOnCircle(const float around[3], float radius, float period, double t);

std::vector<uint8_t> BuildVehicleStreamIn(uint16_t vehicle, const std::string& model, const VehicleWireState& s);
std::vector<uint8_t> BuildVehicleStreamOut(uint16_t vehicle);
std::vector<uint8_t> BuildVehicleState(uint16_t vehicle, const VehicleWireState& s);
std::vector<uint8_t> BuildTrafficRole(bool ours);
std::vector<uint8_t> BuildAdoptTrafficCar(uint32_t trafficCar, uint16_t vehicle);
std::vector<uint8_t> BuildDropTrafficCar(uint32_t trafficCar);

// The client's vehicle state (66): vehicle id and state, read whole or nothing.
struct ClientVehicleState {
  uint16_t vehicle = 0;
  VehicleWireState state;
};
std::optional<ClientVehicleState> ParseClientVehicleState(const std::vector<uint8_t>& message);

// The client's traffic reports (71 cars, 75 characters): what the server keeps of each entry.
struct TrafficCarEntry {
  uint32_t id = 0;
  std::string model;
  uint8_t colour1 = 0, colour2 = 0;
  VehicleWireState state;
};
std::optional<std::vector<TrafficCarEntry>> ParseTrafficCars(const std::vector<uint8_t>& message);
struct TrafficPedEntry {
  uint32_t id = 0;
  std::string model;
  float position[3] = {};
  uint8_t moveState = 0;
  uint16_t vehicle = 0;
  uint8_t seat = 0;
  uint32_t car = 0;
};
std::optional<std::vector<TrafficPedEntry>> ParseTrafficPeds(const std::vector<uint8_t>& message);

}  // namespace qor::test::wire
