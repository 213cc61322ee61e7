// The native build has no game window: no key is down and no window is in front.

#include "client/runtime/overlay/OverlayPlatform.h"

namespace qor::client {
namespace {

class NoWindowPlatform final : public OverlayPlatform {
 public:
  bool KeyDown(int) override { return false; }
  bool ForegroundVisible() override { return false; }
  bool ForegroundIsOurs() override { return false; }
  void OpenWebSite(const std::string&) override {}
};

}  // namespace

std::unique_ptr<OverlayPlatform> MakeSystemOverlayPlatform() { return std::make_unique<NoWindowPlatform>(); }

}  // namespace qor::client
