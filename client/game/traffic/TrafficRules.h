#pragma once
// Pure decisions of traffic sharing: the collection radius and caps, a character's move state from its speed,
// the model name of a traffic character's package path, and what the send-away pass leaves alone.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "client/game/GameTypes.h"

namespace qor::client {

inline constexpr size_t kTrafficScanned = 512;
inline constexpr size_t kTrafficCarsCollected = 160;
inline constexpr size_t kTrafficPedsCollected = 256;
inline constexpr size_t kTrafficCarsSentAway = 128;
inline constexpr size_t kTrafficSentAway = 256;
inline constexpr int64_t kTrafficAwayEveryNs = 1'000'000'000;

// Horizontally within 350 m.
bool WithinTrafficRadius(const Vec3& a, const Vec3& b);

// 3 standing (also when less than 0.05 s passed), 0 walk, 1 run from 2.2 m/s, 2 sprint from 4.5 m/s.
uint8_t MoveStateOfSpeed(float distance, double seconds);

// "/sds/{name}.sds" gives the name, lower-cased; none for a path that is not a package or too short.
std::optional<std::string> TrafficPedModelName(std::string_view path);

// The entities in their order without the kept ones (synced cars, remote players' characters).
std::vector<void*> WithoutKept(const std::vector<void*>& entities, const std::set<void*>& kept);

}  // namespace qor::client
