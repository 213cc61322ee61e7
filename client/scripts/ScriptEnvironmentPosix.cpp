#include <chrono>

#include "client/scripts/ScriptEnvironment.h"

namespace qor::client {

ScriptEnvironment ScriptEnvironment::System() {
  return {
      [] {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
      },
      [] { return false; }, [](int) { return false; }};
}

}  // namespace qor::client
