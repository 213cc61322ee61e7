#pragma once
// Connection attempts while idle, at most one per interval.

#include <cstdint>
#include <optional>

namespace qor::client {

class ConnectPacer {
 public:
  explicit ConnectPacer(int64_t intervalNs = 5'000'000'000) : interval_(intervalNs) {}

  // True, and the attempt counted, when no attempt was made yet or the interval has passed since the last.
  bool Due(int64_t nowNs) {
    if (last_ && nowNs - *last_ < interval_) return false;
    last_ = nowNs;
    return true;
  }

 private:
  int64_t interval_;
  std::optional<int64_t> last_;
};

}  // namespace qor::client
