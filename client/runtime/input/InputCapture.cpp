#include "client/runtime/input/InputCapture.h"

#include <imgui.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <limits>
#include <mutex>
#include <utility>

#include "client/runtime/input/InputCaptureOpeningKey.h"

namespace qor::client {
namespace {

std::atomic<KeyForwarder> g_keyForwarder{nullptr};

std::mutex g_queueLock;
UiInputQueue g_queue;

// The overlay's mouse while captured; render thread only.
ImVec2 g_cursor{0.0f, 0.0f};

int32_t SaturatingAdd(int32_t a, int32_t b) {
  const int64_t sum = int64_t{a} + b;
  return static_cast<int32_t>(
      std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

float ClampToDisplay(float value, float size) { return std::clamp(value, 0.0f, std::max(size - 1.0f, 0.0f)); }

std::atomic<KeysDownNow> g_keysDownSource{nullptr};

// From the render thread to the window thread.
std::mutex g_captureEndLock;
std::bitset<256> g_captureEndKeys;
std::atomic<bool> g_captureEndPending{false};

void PostCaptureEndKeys() {
  const KeysDownNow source = g_keysDownSource.load();
  if (source == nullptr) return;
  const std::bitset<256> down = source();
  if (down.none()) return;
  std::lock_guard hold(g_captureEndLock);
  // Not yet taken: the window has not seen the earlier capture's end, so its keys still count.
  g_captureEndKeys |= down;
  g_captureEndPending.store(true);
}

}  // namespace

void QueueMouseMove(int32_t dx, int32_t dy) {
  std::lock_guard hold(g_queueLock);
  g_queue.dx = SaturatingAdd(g_queue.dx, dx);
  g_queue.dy = SaturatingAdd(g_queue.dy, dy);
}

void QueueMouseWheel(float delta) {
  std::lock_guard hold(g_queueLock);
  g_queue.wheel += delta;
}

void QueueMouseButton(int index, bool pressed) {
  if (index < 0 || index > 2) return;
  std::lock_guard hold(g_queueLock);
  g_queue.buttons[static_cast<size_t>(index)] = pressed ? 1 : 0;
}

void QueueKey(int32_t imguiKey, bool down) {
  std::lock_guard hold(g_queueLock);
  g_queue.keys.push_back({imguiKey, down});
}

void QueueCharacter(char16_t unit) {
  std::lock_guard hold(g_queueLock);
  g_queue.characters.push_back(unit);
}

UiInputQueue TakeUiInput() {
  std::lock_guard hold(g_queueLock);
  return std::exchange(g_queue, UiInputQueue{});
}

void SetInputCapture(bool on) {
  // Only this thread switches, so the keys can be given before the end they belong to.
  if (IsInputCaptured() == on) return;
  if (!on) PostCaptureEndKeys();
  if (ExchangeInputCaptured(on) == on) return;
  // A press named when the capture began is no concern of the next one.
  if (!on) g_openingKeyRequest.store(-1);
  if (ImGui::GetCurrentContext() != nullptr) {
    ImGuiIO& io = ImGui::GetIO();
    // While captured the game's own cursor is held back, so the overlay draws one.
    io.MouseDrawCursor = on;
    if (on) {
      g_cursor = ImVec2(io.DisplaySize.x / 2.0f, io.DisplaySize.y / 2.0f);
      io.AddMousePosEvent(g_cursor.x, g_cursor.y);
    } else {
      for (int button = 0; button < 3; ++button) io.AddMouseButtonEvent(button, false);
      io.AddMousePosEvent(-FLT_MAX, -FLT_MAX);
      io.ClearInputKeys();
    }
  }
  // What came before the switch belongs to the other side.
  TakeUiInput();
}

void FeedInputToImGui() {
  const UiInputQueue taken = TakeUiInput();
  if (!IsInputCaptured() || ImGui::GetCurrentContext() == nullptr) return;
  ImGuiIO& io = ImGui::GetIO();
  if (taken.dx != 0 || taken.dy != 0) {
    g_cursor.x = ClampToDisplay(g_cursor.x + static_cast<float>(taken.dx), io.DisplaySize.x);
    g_cursor.y = ClampToDisplay(g_cursor.y + static_cast<float>(taken.dy), io.DisplaySize.y);
    io.AddMousePosEvent(g_cursor.x, g_cursor.y);
  }
  for (int button = 0; button < 3; ++button) {
    const int32_t state = taken.buttons[static_cast<size_t>(button)];
    if (state == 0 || state == 1) io.AddMouseButtonEvent(button, state == 1);
  }
  if (taken.wheel != 0.0f) io.AddMouseWheelEvent(0.0f, taken.wheel);
  for (const UiKeyEvent& key : taken.keys) io.AddKeyEvent(static_cast<ImGuiKey>(key.key), key.down);
  for (const char16_t unit : taken.characters) io.AddInputCharacterUTF16(unit);
}

void SetKeysDownSource(KeysDownNow source) { g_keysDownSource.store(source); }

std::optional<std::bitset<256>> TakeCaptureEndKeys() {
  if (!g_captureEndPending.load()) return std::nullopt;
  std::lock_guard hold(g_captureEndLock);
  g_captureEndPending.store(false);
  return std::exchange(g_captureEndKeys, {});
}

void SetKeyForwarder(KeyForwarder forwarder) { g_keyForwarder.store(forwarder); }

KeyForwarder CurrentKeyForwarder() { return g_keyForwarder.load(); }

std::optional<int32_t> ImGuiKeyOfVirtualKey(uintptr_t virtualKey) {
  switch (virtualKey) {
    case 8:
      return ImGuiKey_Backspace;
    case 9:
      return ImGuiKey_Tab;
    case 13:
      return ImGuiKey_Enter;
    case 16:
    case 160:
    case 161:
      return ImGuiMod_Shift;
    case 17:
    case 162:
    case 163:
      return ImGuiMod_Ctrl;
    case 27:
      return ImGuiKey_Escape;
    case 32:
      return ImGuiKey_Space;
    case 35:
      return ImGuiKey_End;
    case 36:
      return ImGuiKey_Home;
    case 37:
      return ImGuiKey_LeftArrow;
    case 38:
      return ImGuiKey_UpArrow;
    case 39:
      return ImGuiKey_RightArrow;
    case 40:
      return ImGuiKey_DownArrow;
    case 46:
      return ImGuiKey_Delete;
    case 'A':
      return ImGuiKey_A;
    case 'C':
      return ImGuiKey_C;
    case 'V':
      return ImGuiKey_V;
    case 'X':
      return ImGuiKey_X;
    case 'Z':
      return ImGuiKey_Z;
    default:
      return std::nullopt;
  }
}

}  // namespace qor::client
