#include "platform/cef/chromium/ChromiumRuntime.h"

namespace cef_chromium {

// The native build has no framework library to load, so it always runs the in-process runtime.
bool Selected() { return false; }

}  // namespace cef_chromium
