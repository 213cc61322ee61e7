#include <windows.h>

#include "client/scripts/ThreadStack.h"

namespace qor::client {

uintptr_t ThreadStackLowLimit() {
  ULONG_PTR low = 0, high = 0;
  GetCurrentThreadStackLimits(&low, &high);
  // The overflow is raised while the guaranteed bytes (kept for its handler) and the reserve's last page are
  // still left; asking with 0 changes nothing.
  ULONG guarantee = 0;
  if (SetThreadStackGuarantee(&guarantee) == 0) guarantee = 0;
  SYSTEM_INFO system;
  GetSystemInfo(&system);
  return low == 0 ? 0 : low + guarantee + 2 * uintptr_t{system.dwPageSize};
}

}  // namespace qor::client
