// The video library's open functions refuse the logo videos; Space gets the game past its "press any key" screen.

#include "client/game/world/IntroSkip.h"

#include <windows.h>

#include <cstdint>

#include "client/game/BridgeState.h"
#include "client/game/GameDE.h"
#include "client/game/world/IntroSkipRules.h"
#include "platform/hook/HookEngine.h"
#include "shared/Log.h"

namespace qor::client {
namespace {

using BinkOpenFn = void*(__cdecl*)(const char*, uint32_t);
using BinkOpenWithOptionsFn = void*(__cdecl*)(const char*, void*, uint32_t);

BinkOpenFn g_binkOpen = nullptr;
BinkOpenWithOptionsFn g_binkOpenWithOptions = nullptr;

IntroSkip& Skip() {
  static IntroSkip skip(&SteadyNow);
  return skip;
}

void* __cdecl DetourBinkOpen(const char* fileName, uint32_t flags) {
  if (Skip().ShouldSkipVideo(fileName)) return nullptr;
  return g_binkOpen(fileName, flags);
}

void* __cdecl DetourBinkOpenWithOptions(const char* fileName, void* options, uint32_t flags) {
  if (Skip().ShouldSkipVideo(fileName)) return nullptr;
  return g_binkOpenWithOptions(fileName, options, flags);
}

bool HookExport(HMODULE library, const char* name, void* detour, void** trampoline) {
  void* target = reinterpret_cast<void*>(GetProcAddress(library, name));
  if (target == nullptr || hook::CreateHook(target, detour, trampoline) != hook::HookStatus::Ok ||
      hook::EnableHook(target) != hook::HookStatus::Ok) {
    LogFormat("[video] could not hook {}", name);
    return false;
  }
  return true;
}

class GameKeyboard : public IAnyKeyKeyboard {
 public:
  bool GameWindowInFront() override {
    HWND front = GetForegroundWindow();
    DWORD process = 0;
    if (front != nullptr) GetWindowThreadProcessId(front, &process);
    return front != nullptr && process == GetCurrentProcessId();
  }

  // By scan code, as a keyboard would: the game's screen reads the key, not a character.
  void SendSpace(bool down) override {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = 0;
    input.ki.wScan = 0x39;
    input.ki.dwFlags = KEYEVENTF_SCANCODE | (down ? 0 : KEYEVENTF_KEYUP);
    SendInput(1, &input, sizeof input);
  }
};

}  // namespace

bool InstallVideoSkip() {
  HMODULE bink = LoadLibraryW(L"bink2w64.dll");
  if (bink == nullptr) {
    Log("[video] bink2w64.dll not found, intro videos will play");
    return false;
  }
  if (!HookExport(bink, "BinkOpen", reinterpret_cast<void*>(&DetourBinkOpen), reinterpret_cast<void**>(&g_binkOpen)))
    return false;
  if (!HookExport(bink, "BinkOpenWithOptions", reinterpret_cast<void*>(&DetourBinkOpenWithOptions),
                  reinterpret_cast<void**>(&g_binkOpenWithOptions)))
    return false;
  Log("[video] intro videos will be skipped");
  return true;
}

bool IsMainMenuReached() { return Skip().IsMainMenuReached(); }

void PressAnyKeyPump() {
  static GameKeyboard keyboard;
  Skip().PressAnyKeyPump(keyboard);
}

void GameDE::OnRenderFrame() { PressAnyKeyPump(); }

}  // namespace qor::client
