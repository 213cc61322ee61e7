#pragma once
// The status screen's pure decisions: when the banner shows, how it fades, what it says.

#include <cstdint>
#include <string>
#include <string_view>

#include "client/net/NetClient.h"

namespace qor::client {

struct BannerTimings {
  int64_t goodHoldNs = 1'500'000'000;        // good this long: the banner goes
  int64_t badHoldNs = 3'000'000'000;         // bad this long after a first hide: it comes back
  double fadeSeconds = 0.6;                  // a full fade
  int64_t notRespondingNs = 10'000'000'000;  // unconnected this long: the detail says so
};

// The banner's state over frames; times are steady nanoseconds, 0 meaning "not since".
class StatusBanner {
 public:
  explicit StatusBanner(BannerTimings timings = {}) : timings_(timings) {}

  // One frame at `nowNs`, `dt` seconds after the previous one; `good` is in-world, joined and ready.
  void Step(int64_t nowNs, bool good, double dt);

  bool wanted() const { return wanted_; }
  bool hiddenOnce() const { return hiddenOnce_; }
  float alpha() const { return alpha_; }

 private:
  BannerTimings timings_;
  int64_t goodSince_ = 0;
  int64_t badSince_ = 0;
  bool wanted_ = true;
  bool hiddenOnce_ = false;
  float alpha_ = 1.0f;
};

// What the status screen is told about the connection in one frame.
struct StatusFacts {
  bool singlePlayer = false;
  bool joined = false;
  bool ready = false;
  bool hiddenOnce = false;
  bool notResponding = false;  // unconnected for longer than the timings allow
  bool rejected = false;       // a rejection came since the last welcome, even one whose reason did not read
  std::string_view rejectionText;
  std::string_view serverHost;
  uint16_t port = 0;
  ResourceProgress progress;
};

struct StatusText {
  std::string title;
  std::string detail;
  float progress = -1;  // below 0: no bar
};

StatusText ChooseStatusText(const StatusFacts& facts);

// Kilobytes rounded up below 1 MiB, megabytes with one decimal from there, in the current language.
std::string FormatByteCount(uint64_t bytes);

// The dots after the status title: 0 to 3, about 2.5 steps a second.
int StatusDotCount(double seconds);

}  // namespace qor::client
