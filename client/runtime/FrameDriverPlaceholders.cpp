// Steps of the frame that later parts of the client fill in. Each does nothing more than said, and none logs.

#include "client/runtime/FrameDriver.h"

namespace qor::client {

#ifdef _WIN32
void AttachWindowProc(HWND) {}
void FeedInputToImGui() {}
#endif

}  // namespace qor::client
