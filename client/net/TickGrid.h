#pragma once
// A tick on a fixed grid of due times, driven by the frames that happen to come.

#include <cstdint>

namespace qor::client {

class TickGrid {
 public:
  explicit TickGrid(int64_t periodNs) : period_(periodNs) {}

  // The first tick is due at `nowNs`.
  void Start(int64_t nowNs) { due_ = nowNs; }

  // True when a tick is due at `nowNs`; the caller runs it then. The next one is due a period after this one
  // was due, not after it ran, so frames that come a little late cost no tick. A tick more than a whole period
  // late is not caught up: the grid starts again from now, so a stall never brings a burst.
  bool Take(int64_t nowNs) {
    if (nowNs < due_) return false;
    due_ += period_;
    if (due_ < nowNs) due_ = nowNs + period_;
    return true;
  }

  int64_t due() const { return due_; }

 private:
  int64_t period_;
  int64_t due_ = 0;
};

}  // namespace qor::client
