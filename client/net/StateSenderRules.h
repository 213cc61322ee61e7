#pragma once
// Decisions of the state sender that need neither the connection nor the game.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "client/game/GameTypes.h"
#include "client/game/ScriptValue.h"
#include "client/net/NetClient.h"

namespace qor::client {

inline constexpr size_t kMaxTrafficCars = 160;
inline constexpr size_t kTrafficCarsPerMessage = 16;
inline constexpr size_t kMaxTrafficPeds = 256;
inline constexpr size_t kTrafficPedsPerMessage = 20;
inline constexpr int64_t kTrafficDetailsHoldNs = 1'000'000'000;

struct LocalScriptEvent {
  std::string name;
  std::vector<ScriptValue> values;
};

// "melee", "vehicle", "fall" or "other".
const char* DamageKindName(uint8_t kind);

// The script events that the change from the previous sent state to the current one raises, in order:
// "weaponChange", "exitVehicle", "enterVehicle"; a seat change in the same vehicle is an exit and an enter.
std::vector<LocalScriptEvent> StateChangeEvents(const PlayerStateData& previous, const PlayerStateData& current);

// Sizes of the messages that carry `count` items, capped at `cap` items, `perMessage` to a message.
std::vector<size_t> BatchSizes(size_t count, size_t cap, size_t perMessage);

// One traffic tick of the details rule: `cache` becomes the entries of exactly these characters, and the
// result lists the indices into `peds` whose details go out now.
std::vector<size_t> UpdateTrafficPedDetails(std::map<uint32_t, TrafficPedCacheEntry>& cache,
                                            const std::vector<TrafficPedData>& peds, int64_t now,
                                            int64_t holdNs = kTrafficDetailsHoldNs);

}  // namespace qor::client
