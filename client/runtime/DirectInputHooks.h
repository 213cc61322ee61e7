#pragma once
// The DirectInput side of input capture: every device's reads are hooked, the recorded mice feed the overlay's
// queue while captured, and the game then reads empty input.

#include <cstdint>

namespace qor::client {

// Loads dinput8.dll and hooks DirectInput8Create; its first interface then gets CreateDevice hooked, and the
// first device the methods that all devices share. Called once by hook installation.
bool HookDirectInput();

// The game's mice and keyboards, told apart from other devices by their creation GUID.
void RecordHookedMouse(const void* device);
void RecordHookedKeyboard(const void* device);
bool IsHookedInputDevice(const void* device);  // a recorded mouse

// After a successful immediate read while captured: a mouse's state (at least the 16 bytes of a mouse state) is
// queued, then every device's data is zeroed, which the game reads as every key and button released.
void CaptureDeviceState(const void* device, uint32_t size, void* data);

// After every successful buffered read of `count` items: a recorded keyboard's or mouse's keys and buttons that the
// game is given going down are noted until it is given them going up. While captured, a mouse's items of at least
// `kBufferedItemSize` bytes are queued, and the game is given only the releases of what it holds, moved to the
// front of the items; the count it gets is returned. A peek leaves the items to the game's next read.
constexpr uint32_t kBufferedItemSize = 24;
constexpr uint32_t kPeekFlag = 1;
uint32_t PassDeviceData(const void* device, uint32_t itemSize, void* items, uint32_t count, uint32_t flags,
                        bool captured);

}  // namespace qor::client
