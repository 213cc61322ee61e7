#pragma once
// Whether the overlay holds the keyboard and mouse. The overlay's input capture sets it; the game bridge only reads
// it, so that its own key checks stay off while the player types into the overlay.

#include <atomic>
#include <cstdint>

namespace qor::client {

// Counts every switch of the capture, so it is odd while captured; a reader that kept an earlier value can tell
// that a capture came and went since, even one too short for it to see.
inline std::atomic<uint32_t> g_inputCaptureEpoch{0};

inline uint32_t InputCaptureEpoch() { return g_inputCaptureEpoch.load(); }
inline bool IsCaptureEpoch(uint32_t epoch) { return (epoch & 1) != 0; }
inline bool IsInputCaptured() { return IsCaptureEpoch(InputCaptureEpoch()); }

// Returns the value it replaced.
inline bool ExchangeInputCaptured(bool on) {
  uint32_t epoch = g_inputCaptureEpoch.load();
  while (IsCaptureEpoch(epoch) != on) {
    if (g_inputCaptureEpoch.compare_exchange_weak(epoch, epoch + 1)) return !on;
  }
  return on;
}

}  // namespace qor::client
