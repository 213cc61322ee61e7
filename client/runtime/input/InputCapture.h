#pragma once
// Input capture: while the overlay wants the keyboard and mouse, the game window's keys and the DirectInput
// mouse go into one queue for ImGui and the game receives nothing. The overlay decides every frame.

#ifdef _WIN32
#include <windows.h>
#endif

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <vector>

#include "client/game/InputCaptureFlag.h"

namespace qor::client {

struct UiKeyEvent {
  int32_t key = 0;  // ImGui key code
  bool down = false;
  bool operator==(const UiKeyEvent&) const = default;
};

// What the input hooks gathered since the last frame. Buttons: -1 no change, 0 released, 1 pressed.
struct UiInputQueue {
  int32_t dx = 0;
  int32_t dy = 0;
  float wheel = 0.0f;
  std::array<int32_t, 3> buttons{-1, -1, -1};  // left, right, middle
  std::vector<UiKeyEvent> keys;
  std::vector<char16_t> characters;
};

// Writers of the one queue, on any thread; each takes the queue lock.
void QueueMouseMove(int32_t dx, int32_t dy);
void QueueMouseWheel(float delta);
void QueueMouseButton(int index, bool pressed);  // an index above 2 is ignored
void QueueKey(int32_t imguiKey, bool down);
void QueueCharacter(char16_t unit);
// Takes the whole queue and leaves an empty one.
UiInputQueue TakeUiInput();

// Render thread, with the frame's ImGui context current (or none: then only the flag and the queue change).
void SetInputCapture(bool on);

// Render thread, once a frame before ImGui's new frame: the queue moves into the current ImGui context, or is
// dropped while not captured.
void FeedInputToImGui();

#ifdef _WIN32
// Subclasses the game window on the first call with a window; later calls do nothing. Render thread.
void AttachWindowProc(HWND window);
#endif

// The window procedure's keyboard messages go here too while captured: the page layer's key forwarding.
using KeyForwarder = void (*)(uint32_t message, uintptr_t wParam, intptr_t lParam);
void SetKeyForwarder(KeyForwarder forwarder);
KeyForwarder CurrentKeyForwarder();

// The ImGui key of a virtual-key code; none for keys the overlay has no use for.
std::optional<int32_t> ImGuiKeyOfVirtualKey(uintptr_t virtualKey);

// The keyboard's keys down now, by virtual-key code; the window glue's, read on the render thread when a capture
// ends. Without one no key is down.
using KeysDownNow = std::bitset<256> (*)();
void SetKeysDownSource(KeysDownNow source);
// The window thread's: the keys down when captures ended since the last call, when any ended. Read after the
// capture flag: a capture's keys are given before its end is, so a message that finds the capture over finds them.
std::optional<std::bitset<256>> TakeCaptureEndKeys();

}  // namespace qor::client
