#include "client/game/remote/SnapshotBuffer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qor::client {
namespace {

Vec3 Lerp(const Vec3& a, const Vec3& b, float x) {
  return {a.x + (b.x - a.x) * x, a.y + (b.y - a.y) * x, a.z + (b.z - a.z) * x};
}

}  // namespace

void SnapshotBuffer::Push(const PlayerStateData& state, int64_t time) {
  entries_.push_back({time, state});
  while (entries_.size() > 2 && time - entries_.front().time > kSnapshotHistoryNs) entries_.pop_front();
}

std::optional<PlayerStateData> SnapshotBuffer::Sample(int64_t now) const {
  if (entries_.empty()) return std::nullopt;
  const int64_t t = now - kSnapshotDelayNs;
  if (t <= entries_.front().time) return entries_.front().state;
  // Times only grow (the steady clock at each receipt), so the first entry at or after t is found by halving;
  // it is near the newest end, which a walk from the oldest reaches last.
  const auto at = std::lower_bound(entries_.begin() + 1, entries_.end(), t,
                                   [](const Entry& entry, int64_t time) { return entry.time < time; });
  if (at == entries_.end()) return entries_.back().state;
  const Entry& entry = *at;
  const Entry& previous = *(at - 1);
  const float span = static_cast<float>(static_cast<double>(entry.time - previous.time) / 1e9);
  const float x = span > 0 ? static_cast<float>(static_cast<double>(t - previous.time) / 1e9) / span : 1.0f;
  return LerpSnapshots(previous.state, entry.state, x);
}

PlayerStateData LerpSnapshots(const PlayerStateData& a, const PlayerStateData& b, float x) {
  constexpr float kPi = std::numbers::pi_v<float>;
  PlayerStateData out = x < 0.5f ? a : b;
  out.position = Lerp(a.position, b.position, x);
  float d = std::fmod(b.heading - a.heading, 2 * kPi);
  if (d > kPi) d -= 2 * kPi;
  if (d < -kPi) d += 2 * kPi;
  out.heading = a.heading + d * x;
  out.aiming = b.aiming;
  out.aimPoint = a.aiming ? Lerp(a.aimPoint, b.aimPoint, x) : b.aimPoint;
  return out;
}

}  // namespace qor::client
