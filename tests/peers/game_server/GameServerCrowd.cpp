#include "tests/peers/game_server/GameServerCrowd.h"

#include <algorithm>
#include <cmath>

namespace qor::test {
namespace {

constexpr double kTurn = 6.283185307179586;

int16_t Decimetres(double metres) { return static_cast<int16_t>(std::lround(metres * 10)); }

}  // namespace

Crowd::Crowd(CrowdOptions options) : options_(options), nextChurnAt_(options.churnEverySeconds) {}

std::vector<std::vector<uint8_t>> Crowd::Joins() const {
  std::vector<std::vector<uint8_t>> joins;
  for (int i = 0; i < options_.players; ++i)
    joins.push_back(wire::BuildPlayerJoined(static_cast<uint16_t>(options_.firstId + i), "crowd" + std::to_string(i)));
  return joins;
}

// Each player walks its own slow circle, so positions and headings change from state to state.
wire::QuantisedState Crowd::StateOf(int index, double t) const {
  const double place = kTurn * index / std::max(1, options_.players);
  const double r = options_.radius * (0.3 + 0.7 * ((index * 37) % 100) / 100.0);
  const double angle = place + t * kTurn / 60;
  const double x = options_.around[0] + r * std::cos(angle);
  const double y = options_.around[1] + r * std::sin(angle);
  // Facing (-sin h, cos h) is the way round the circle the angle grows, so the heading is the angle itself.
  const auto heading = static_cast<uint8_t>(std::lround(angle * 256 / kTurn) & 0xFF);
  return wire::Quantised(Decimetres(x), Decimetres(y), Decimetres(options_.around[2]), heading, 0);
}

std::vector<Crowd::Message> Crowd::Step(double t) {
  std::vector<Message> out;
  if (options_.churn > 0 && churnStarted_ >= 0 && t >= churnStarted_ + options_.churnAwaySeconds) {
    away_.clear();  // their next state streams them in again
    churnStarted_ = -1;
  }
  if (options_.churn > 0 && options_.players > 0 && t >= nextChurnAt_) {
    nextChurnAt_ += options_.churnEverySeconds;
    churnStarted_ = t;
    std::vector<uint16_t> ids;
    for (int n = 0; n < std::min(options_.churn, options_.players); ++n) {
      const int index = (nextChurn_ + n) % options_.players;
      away_.insert(index);
      ids.push_back(static_cast<uint16_t>(options_.firstId + index));
    }
    nextChurn_ = (nextChurn_ + options_.churn) % options_.players;
    out.push_back({wire::BuildPlayersStreamOut(ids), 0});
  }
  std::vector<std::pair<uint16_t, wire::QuantisedState>> batch;
  for (int i = 0; i < options_.players; ++i) {
    if (away_.count(i) != 0) continue;
    batch.emplace_back(static_cast<uint16_t>(options_.firstId + i), StateOf(i, t));
    if (static_cast<int>(batch.size()) == options_.batch) {
      out.push_back({wire::BuildPlayerStates(batch), 1});
      batch.clear();
    }
  }
  if (!batch.empty()) out.push_back({wire::BuildPlayerStates(batch), 1});
  return out;
}

}  // namespace qor::test
