#pragma once
// Module-level state of the game bridge that detours, the tick and the IGame operations share, and the steady
// clock they all read.

#include <atomic>
#include <cstdint>

namespace qor::client {

struct BridgeState {
  // Set once by the tick, never cleared.
  std::atomic<bool> worldReady{false};
  // Set by the StartGame detour when it made a free ride, taken by the tick.
  std::atomic<bool> freeRideStarted{false};

  // Start options and world settings.
  std::atomic<bool> freeRideMode{true};
  std::atomic<bool> autostart{true};
  std::atomic<bool> worldSettingsKnown{false};
  std::atomic<int32_t> missionPart{1};
  std::atomic<bool> traffic{true};
  std::atomic<bool> police{false};
  std::atomic<bool> movementLimit{true};
  std::atomic<bool> trafficRoleOurs{true};
  std::atomic<int32_t> localMoney{0};
  // Set by the damage rules and the passenger seat of the local player operations.
  std::atomic<bool> regenerates{true};
  std::atomic<void*> localPassengerCar{nullptr};
  // Server milliseconds minus steady milliseconds; traffic lights follow it once known.
  std::atomic<int64_t> serverClockOffset{0};
  std::atomic<bool> serverClockKnown{false};
};

BridgeState& Bridge();

// Steady-clock nanoseconds; tests set their own clock.
int64_t SteadyNow();
void SetSteadyClockForTest(int64_t (*clock)());

inline constexpr int64_t kNanosecondsPerMillisecond = 1'000'000;
inline constexpr int64_t kNanosecondsPerSecond = 1'000'000'000;

}  // namespace qor::client
