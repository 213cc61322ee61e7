#pragma once
// Where a page's messages are on their way through the runtime, for the page bench: nothing is timed, and a
// point costs one load, until a probe is set.

#include <atomic>
#include <string_view>

namespace cef_chromium {

enum class TripPoint {
  BindingRead,    // a page's send read off the connection, on its reader thread
  EvaluateTaken,  // a script to run in a page, taken on the UI thread
  EvaluateSent,   // the same, once its command is on the connection
};

// `text`: the send's payload, or the script.
using TripProbe = void (*)(TripPoint point, std::string_view text);

inline std::atomic<TripProbe>& TripProbeSlot() {
  static std::atomic<TripProbe> probe{nullptr};
  return probe;
}

inline void SetTripProbe(TripProbe probe) { TripProbeSlot().store(probe); }

inline void MarkTrip(TripPoint point, std::string_view text) {
  if (TripProbe probe = TripProbeSlot().load(std::memory_order_relaxed)) probe(point, text);
}

}  // namespace cef_chromium
