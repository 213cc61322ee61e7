#include "client/game/BridgeState.h"

#include <chrono>

namespace qor::client {
namespace {
std::atomic<int64_t (*)()> g_clock{nullptr};
}

BridgeState& Bridge() {
  static BridgeState state;
  return state;
}

int64_t SteadyNow() {
  if (auto clock = g_clock.load(std::memory_order_acquire)) return clock();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void SetSteadyClockForTest(int64_t (*clock)()) { g_clock.store(clock, std::memory_order_release); }

}  // namespace qor::client
