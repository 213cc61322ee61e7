#pragma once
// Pure decisions of synced vehicles: how a car is steered towards a received state, its rotation blend and
// running position correction, the model path of a car model and the local seat the game's Lua reports.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "client/game/GameTypes.h"

namespace qor::client {

struct VehicleSteerTimings {
  float placeBeyond = 15.0f;          // metres: farther off, the car is put on its state
  float velocityGain = 1.5f;          // of the horizontal error, added to the received velocity
  float movingSpeed = 0.3f;           // m/s: slower (and near) counts as a standstill
  float standstillDistance = 0.6f;    // metres
  float correctBeyond = 3.0f;         // metres: farther off, a quarter of the error is corrected...
  int64_t correctionNs = 50'000'000;  // ...over this long
  float engineSmoothing = 0.2f;       // share of the way to the received first engine value per tick
  float rotationSmoothing = 0.2f;     // share of the way to the received rotation per tick
};

// What one fresh state asks of the car.
struct VehicleStep {
  bool place = false;  // position, rotation and velocity straight from the state
  bool setVelocity = false;
  Vec3 velocity;
  bool parked = false;  // the car's parked flag after the step
  bool startCorrection = false;
  Vec3 correctionStep;  // a quarter of the error
  bool stopCorrection = false;
};

// Every float of the state is a number (no NaN, no infinity); nothing else may reach a car.
bool IsFiniteVehicleState(const VehicleStateData& state);

VehicleStep PlanVehicleStep(const VehicleStateData& state, const Vec3& current, bool parked,
                            const VehicleSteerTimings& timings = {});

// The rotation to set this tick, or none when current and target are the same turn (q and -q are).
std::optional<Quat> BlendRotation(const Quat& current, const Quat& target, float share = 0.2f);

// One tick of a running correction: the share of the correction step to move now, the progress so far, and
// whether it is over.
struct CorrectionTick {
  float step = 0;
  float progress = 0;
  bool done = false;
};
CorrectionTick AdvanceCorrection(int64_t now, int64_t start, int64_t end, float progress);

// The heading (radians) of a car's rotation.
float HeadingOfRotation(const Quat& q);

// The game package of a car model: "/sds/Cars/" + the name lower-cased + ".sds".
std::string CarModelPath(std::string_view model);

// The seat the game's Lua gave for the local player (1-based), read as an integer ("2" or "2.0"); none for
// anything else. gameNumber is the number as the game gave it.
struct GameSeat {
  uint8_t seat = 0;  // 0-based, clamped to 0..15
  int64_t gameNumber = 0;
};
std::optional<GameSeat> ParseGameSeat(std::string_view text);

}  // namespace qor::client
