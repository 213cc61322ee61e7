// Steps of the frame that later parts of the client fill in. Each does nothing, and none logs.

#include "client/runtime/FrameDriver.h"

namespace qor::client {

void PushChatLine(const std::string&, uint32_t) {}
void DrawOverlay() {}

#ifdef _WIN32
void AttachWindowProc(HWND) {}
void FeedInputToImGui() {}
void LoadOverlayFonts() {}
#endif

}  // namespace qor::client
