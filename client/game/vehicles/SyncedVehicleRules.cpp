#include "client/game/vehicles/SyncedVehicleRules.h"

#include "shared/AsciiText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace qor::client {

bool IsFiniteVehicleState(const VehicleStateData& s) {
  const float values[] = {s.position.x, s.position.y, s.position.z, s.rotation.x, s.rotation.y,
                          s.rotation.z, s.rotation.w, s.velocity.x, s.velocity.y, s.velocity.z,
                          s.engine[0],  s.engine[1],  s.engine[2],  s.engine[3]};
  return std::all_of(std::begin(values), std::end(values), [](float v) { return std::isfinite(v); });
}

VehicleStep PlanVehicleStep(const VehicleStateData& s, const Vec3& c, bool parked, const VehicleSteerTimings& t) {
  VehicleStep step;
  step.parked = parked;
  const Vec3 d{s.position.x - c.x, s.position.y - c.y, s.position.z - c.z};
  const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  // NaN distances fall through to placing, which puts the car on the received state.
  if (!(distance <= t.placeBeyond)) {
    step.place = true;
    step.stopCorrection = true;
    return step;
  }
  const float speed = std::hypot(s.velocity.x, s.velocity.y);
  if (speed >= t.movingSpeed || distance >= t.standstillDistance) {
    step.parked = false;
    step.setVelocity = true;
    step.velocity = {s.velocity.x + t.velocityGain * d.x, s.velocity.y + t.velocityGain * d.y, s.velocity.z};
  } else if (!parked) {
    // A standstill is set once; setting it every tick would fight the game's own settling of the car.
    step.parked = true;
    step.setVelocity = true;
    step.velocity = Vec3{};
  }
  if (distance > t.correctBeyond) {
    step.startCorrection = true;
    step.correctionStep = {d.x * 0.25f, d.y * 0.25f, d.z * 0.25f};
  }
  return step;
}

std::optional<Quat> BlendRotation(const Quat& current, const Quat& target, float share) {
  const float dot = current.x * target.x + current.y * target.y + current.z * target.z + current.w * target.w;
  if (std::fabs(dot) >= 0.99996f) return std::nullopt;
  // q and -q are the same turn: blending towards the far one would spin the car round.
  const float sign = dot < 0 ? -1.0f : 1.0f;
  const Quat q{current.x * sign, current.y * sign, current.z * sign, current.w * sign};
  Quat r{q.x + (target.x - q.x) * share, q.y + (target.y - q.y) * share, q.z + (target.z - q.z) * share,
         q.w + (target.w - q.w) * share};
  const float length = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w);
  if (length >= 1e-6f) r = Quat{r.x / length, r.y / length, r.z / length, r.w / length};
  return r;
}

CorrectionTick AdvanceCorrection(int64_t now, int64_t start, int64_t end, float progress) {
  CorrectionTick tick;
  const double span = static_cast<double>(end - start);
  double t = span > 0 ? static_cast<double>(now - start) / span : 1.0;
  t = std::clamp(t, 0.0, 1.0);
  tick.step = static_cast<float>(t) - progress;
  tick.progress = static_cast<float>(t);
  tick.done = t >= 1.0;
  return tick;
}

float HeadingOfRotation(const Quat& q) {
  return std::atan2(2 * (q.z * q.w - q.x * q.y), 1 - 2 * (q.x * q.x + q.z * q.z));
}

std::string CarModelPath(std::string_view model) {
  std::string path = "/sds/Cars/";
  path += AsciiLower(model);
  path += ".sds";
  return path;
}

std::optional<GameSeat> ParseGameSeat(std::string_view text) {
  int64_t number = 0;
  const char* begin = text.data();
  const char* end = begin + text.size();
  const auto [rest, error] = std::from_chars(begin, end, number);
  if (error != std::errc() || rest == begin) return std::nullopt;
  // The game's Lua may write a whole number as "2.0"; any other fraction or trailing text is no seat.
  if (rest != end) {
    if (*rest != '.' || rest + 1 == end) return std::nullopt;
    for (const char* p = rest + 1; p != end; ++p)
      if (*p != '0') return std::nullopt;
  }
  GameSeat seat;
  seat.gameNumber = number;
  seat.seat = static_cast<uint8_t>(std::clamp<int64_t>(number - 1, 0, 15));
  return seat;
}

}  // namespace qor::client
