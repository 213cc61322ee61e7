// The game window's procedure while the overlay may capture input.

#include <windows.h>

#include <atomic>
#include <bitset>
#include <optional>

#include "client/runtime/input/InputCapture.h"
#include "client/runtime/input/InputCaptureOpeningKey.h"
#include "client/runtime/input/InputCaptureWindowKeys.h"
#include "shared/Log.h"

namespace qor::client {
namespace {

std::atomic<WNDPROC> g_previous{nullptr};
std::atomic<bool> g_attached{false};
GameWindowKeys g_gameKeys;         // window thread only
OpeningKeyCharacter g_openingKey;  // window thread only

// Keys typed into another program never reach the game's window, so they are no concern of it.
std::bitset<256> KeyboardKeysDownNow() {
  std::bitset<256> down;
  DWORD process = 0;
  if (HWND front = GetForegroundWindow(); front != nullptr) GetWindowThreadProcessId(front, &process);
  if (process != GetCurrentProcessId()) return down;
  for (int key = 1; key < 256; ++key) {
    // Mouse buttons and the left and right forms of Shift, Ctrl and Alt never come as key messages.
    const bool mouse =
        key == VK_LBUTTON || key == VK_RBUTTON || key == VK_MBUTTON || key == VK_XBUTTON1 || key == VK_XBUTTON2;
    if (mouse || (key >= VK_LSHIFT && key <= VK_RMENU)) continue;
    if ((GetAsyncKeyState(key) & 0x8000) != 0) down.set(static_cast<size_t>(key));
  }
  return down;
}

LRESULT CALLBACK GameWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const bool captured = IsInputCaptured();
  if (const std::optional<std::bitset<256>> ended = TakeCaptureEndKeys()) g_gameKeys.CaptureEnded(*ended);
  if (const int request = g_openingKeyRequest.exchange(0); request < 0) {
    g_openingKey.Forget();
  } else if (request > 0) {
    g_openingKey.Name(static_cast<uintptr_t>(request));
  }
  const bool dropped = g_openingKey.Drops(captured, message, wParam, lParam);
  WindowMessageOutcome outcome = g_gameKeys.Decide(captured, message, wParam, lParam);
  if (dropped) outcome.character.reset();
  if (outcome.forwardKey) {
    if (const KeyForwarder forward = CurrentKeyForwarder()) forward(message, wParam, lParam);
  }
  if (outcome.key) QueueKey(outcome.key->key, outcome.key->down);
  if (outcome.character) QueueCharacter(*outcome.character);
  return outcome.passToGame ? CallWindowProcW(g_previous.load(), window, message, wParam, lParam) : 0;
}

}  // namespace

void AttachWindowProc(HWND window) {
  if (window == nullptr || g_attached.exchange(true)) return;
  // Known before the swap, since the window's thread may call in at once.
  g_previous.store(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC)));
  SetLastError(0);
  const LONG_PTR previous = SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&GameWindowProc));
  if (const DWORD error = GetLastError(); previous == 0 && error != 0) {
    LogFormat("[input] could not attach to the game window messages (error {})", error);
    return;
  }
  g_previous.store(reinterpret_cast<WNDPROC>(previous));
  SetKeysDownSource(&KeyboardKeysDownNow);
  Log("[input] game window messages attached");
}

}  // namespace qor::client
