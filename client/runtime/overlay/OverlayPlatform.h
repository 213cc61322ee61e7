#pragma once
// What the overlay asks of the system each frame: keys read whatever window has the focus, which window is in
// front, and the shell that opens the web site.

#include <memory>
#include <string>

namespace qor::client {

inline constexpr int kKeyT = 84;
inline constexpr int kKeyF11 = 0x7A;

class OverlayPlatform {
 public:
  virtual ~OverlayPlatform() = default;
  // The key's current state, as Windows' virtual-key code.
  virtual bool KeyDown(int virtualKey) = 0;
  // Some window is in the foreground and visible.
  virtual bool ForegroundVisible() = 0;
  // The foreground window belongs to this process.
  virtual bool ForegroundIsOurs() = 0;
  virtual void OpenWebSite(const std::string& address) = 0;
};

// The running system's; on a system without a game window no key is ever down.
std::unique_ptr<OverlayPlatform> MakeSystemOverlayPlatform();

}  // namespace qor::client
