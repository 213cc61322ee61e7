#pragma once
// Whether the overlay holds the keyboard and mouse. The overlay's input capture sets it; the game bridge only reads
// it, so that its own key checks stay off while the player types into the overlay.

#include <atomic>

namespace qor::client {

inline std::atomic<bool> g_inputCaptured{false};

inline bool IsInputCaptured() { return g_inputCaptured.load(); }
// Returns the value it replaced.
inline bool ExchangeInputCaptured(bool on) { return g_inputCaptured.exchange(on); }

}  // namespace qor::client
