#include "client/net/StateSenderRules.h"

#include <algorithm>

namespace qor::client {
namespace {

ScriptValue Number(double value) { return ScriptValue(value); }

}  // namespace

const char* DamageKindName(uint8_t kind) {
  switch (static_cast<DamageKind>(kind)) {
    case DamageKind::Melee:
      return "melee";
    case DamageKind::Vehicle:
      return "vehicle";
    case DamageKind::Fall:
      return "fall";
    default:
      return "other";
  }
}

std::vector<LocalScriptEvent> StateChangeEvents(const PlayerStateData& previous, const PlayerStateData& current) {
  std::vector<LocalScriptEvent> events;
  if (current.weapon != previous.weapon) {
    events.push_back({"weaponChange", {Number(current.weapon), Number(previous.weapon)}});
  }
  const bool moved = current.vehicle != previous.vehicle || current.seat != previous.seat;
  if (moved && previous.vehicle != kNoPlayer) {
    events.push_back({"exitVehicle", {Number(previous.vehicle), Number(previous.seat)}});
  }
  if (moved && current.vehicle != kNoPlayer) {
    events.push_back({"enterVehicle", {Number(current.vehicle), Number(current.seat)}});
  }
  return events;
}

std::vector<size_t> BatchSizes(size_t count, size_t cap, size_t perMessage) {
  std::vector<size_t> sizes;
  for (size_t left = std::min(count, cap); left > 0;) {
    const size_t n = std::min(left, perMessage);
    sizes.push_back(n);
    left -= n;
  }
  return sizes;
}

std::vector<size_t> UpdateTrafficPedDetails(std::map<uint32_t, TrafficPedCacheEntry>& cache,
                                            const std::vector<TrafficPedData>& peds, int64_t now, int64_t holdNs) {
  std::vector<size_t> send;
  std::map<uint32_t, TrafficPedCacheEntry> next;
  for (size_t i = 0; i < peds.size(); ++i) {
    const TrafficPedData& ped = peds[i];
    TrafficPedCacheEntry entry;
    if (auto found = cache.find(ped.id); found != cache.end()) {
      entry = found->second;
    } else {
      entry.firstSeen = now;
    }
    const bool differs = !entry.sent || entry.animationSequence != ped.animationSequence || entry.item1 != ped.item1 ||
                         entry.item2 != ped.item2 || entry.walkStyle != ped.walkStyle;
    const bool hasNews = ped.animationSequence != 0 || ped.item1 >= 0 || ped.item2 >= 0 || !ped.walkStyle.empty();
    if (differs && now - entry.firstSeen > holdNs && (entry.sent || hasNews)) {
      send.push_back(i);
      entry.animationSequence = ped.animationSequence;
      entry.item1 = ped.item1;
      entry.item2 = ped.item2;
      entry.walkStyle = ped.walkStyle;
      entry.sent = true;
    }
    next[ped.id] = std::move(entry);
  }
  cache = std::move(next);
  return send;
}

}  // namespace qor::client
