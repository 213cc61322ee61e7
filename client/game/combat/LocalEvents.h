#pragma once
// The local game-event lists between the game's threads and the state sender: capped appends, whole takes,
// and the choice of the remote character that a local fist-fight move or fight is aimed at.

#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "client/game/GameTypes.h"

namespace qor::client {

inline constexpr size_t kMaxQueuedShots = 64;
inline constexpr size_t kMaxQueuedMeleeActions = 32;

// Appends under the lock while fewer than `cap` wait; newer items are dropped. False when dropped.
template <typename T>
bool AppendCapped(std::mutex& lock, std::vector<T>& list, T item, size_t cap = SIZE_MAX) {
  std::lock_guard guard(lock);
  if (list.size() >= cap) return false;
  list.push_back(std::move(item));
  return true;
}

// Moves the whole list out under its lock, leaving it empty.
template <typename T>
std::vector<T> TakeAll(std::mutex& lock, std::vector<T>& list) {
  std::vector<T> taken;
  std::lock_guard guard(lock);
  taken.swap(list);
  return taken;
}

// A remote character whose world matrix read, with its position.
struct CharacterPlace {
  uint16_t id = 0;
  Vec3 position;
};

// The remote player whose character has the attacker's game id (the last match), 0xFFFF when none.
uint16_t AttackerOf(uint32_t attackerGameId, const std::vector<std::pair<uint16_t, uint32_t>>& characterGameIds);

// The nearest character strictly within 3 m horizontally, not behind (offset · forward > -0.5) and less than
// 1.5 m above or below; 0xFFFF when none.
uint16_t PickMeleeTarget(const Vec3& local, const Vec3& forward, const std::vector<CharacterPlace>& characters);

// The nearest character strictly within 2 m horizontally and strictly in front (offset · forward > 0).
std::optional<uint16_t> PickFightTarget(const Vec3& local, const Vec3& forward,
                                        const std::vector<CharacterPlace>& characters);

// A fist-fight move's value; 1 when it is not finite.
float MeleeValue(float value);

}  // namespace qor::client
