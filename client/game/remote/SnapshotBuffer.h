#pragma once
// A remote player's recent states; the logic thread reads the state 100 ms in the past.

#include <cstdint>
#include <deque>
#include <optional>

#include "client/game/GameTypes.h"

namespace qor::client {

inline constexpr int64_t kSnapshotHistoryNs = 1'000'000'000;
inline constexpr int64_t kSnapshotDelayNs = 100'000'000;

class SnapshotBuffer {
 public:
  struct Entry {
    int64_t time;  // steady ns when received
    PlayerStateData state;
  };

  // Keeps about a second of states, and always the two newest. Times never go back.
  void Push(const PlayerStateData& state, int64_t time);
  // The state at now - 100 ms, blended between the two entries around it; never extrapolated.
  std::optional<PlayerStateData> Sample(int64_t now) const;
  const std::deque<Entry>& entries() const { return entries_; }

 private:
  std::deque<Entry> entries_;
};

// x from 0 (a) to 1 (b); headings turn the short way; discrete fields switch at the midpoint.
PlayerStateData LerpSnapshots(const PlayerStateData& a, const PlayerStateData& b, float x);

}  // namespace qor::client
