// Steps of the frame that later parts of the client fill in. Each does nothing more than said, and none logs.

#include "client/runtime/ClientOwners.h"
#include "client/runtime/FrameDriver.h"
#include "client/scripts/ClientScripts.h"

namespace qor::client {

void PushChatLine(const std::string&, uint32_t) {}

// The overlay's screens come later; its script tick runs already, inside the frame's ImGui frame.
void DrawOverlay() {
  if (ClientScripts* scripts = Owners().scripts.get()) scripts->TickScripts(false);
}

#ifdef _WIN32
void LoadOverlayFonts() {}
#endif

}  // namespace qor::client
