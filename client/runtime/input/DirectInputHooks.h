#pragma once
// The DirectInput side of input capture: every device's reads are hooked, the recorded mice feed the overlay's
// queue while captured, and the game then reads empty input from its keyboards and mice. Devices that are neither
// (joysticks, wheels, pads) are left as they are: the overlay has no use for them, and their rest state is what
// they read untouched, which no fixed value gives (a trigger or pedal rests at one end of its range).

#include <cstdint>

namespace qor::client {

// Loads dinput8.dll and hooks DirectInput8Create; its first interface then gets CreateDevice hooked, and the
// first device the methods that all devices share. Called once by hook installation.
bool HookDirectInput();

// The game's mice and keyboards, told apart from other devices by their creation GUID. `captureEpoch` is the
// capture's when the device is made: a capture that ends before the device's first read hides what went down in it.
void RecordHookedMouse(const void* device, uint32_t captureEpoch);
void RecordHookedKeyboard(const void* device, uint32_t captureEpoch);
bool IsHookedInputDevice(const void* device);  // a recorded mouse
// Any other device, which may be made where a released keyboard or mouse was.
void ForgetHookedDevice(const void* device);

// Keys and buttons (a keyboard's key codes, a mouse's buttons) that go down while captured stay hidden from the
// game until they are released, in each kind of read on its own: the key that closes an overlay window is still
// down when the capture ends. `captureEpoch` is the capture's (InputCaptureFlag.h) at the read; the first read
// after a capture ended counts what it finds as found while captured, since the capture may have been too short
// for any read to fall inside it.

// After every successful immediate read: while captured, a mouse's state (at least the 16 bytes of a mouse state)
// is queued and the data zeroed, which the game reads as every key and button released; otherwise hidden keys and
// buttons read released.
void PassDeviceState(const void* device, uint32_t size, void* data, uint32_t captureEpoch);

// After every successful buffered read of `count` items: while captured a mouse's items (of at least
// `kBufferedItemSize` bytes) are queued and the game is given only the releases of what it holds; otherwise all but
// the items of hidden keys and buttons. Items of the older layout, `kOldBufferedItemSize` bytes, are told apart
// alike but not queued. What is given is moved to the front of the items, and its count returned. A peek leaves the
// items to the game's next read.
constexpr uint32_t kBufferedItemSize = 24;
constexpr uint32_t kOldBufferedItemSize = 16;
constexpr uint32_t kPeekFlag = 1;
uint32_t PassDeviceData(const void* device, uint32_t itemSize, void* items, uint32_t count, uint32_t flags,
                        uint32_t captureEpoch);

}  // namespace qor::client
