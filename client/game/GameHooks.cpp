// Hook installation: the build check, the hook engine and the game's functions in their order. Composition root:
// the order takes in the runtime's Present and input hooks, so this file includes from above client/game.

#include "client/game/GameHooks.h"

#include "client/game/EngineAccess.h"
#include "client/game/GameBase.h"
#include "client/game/GameDE.h"
#include "client/game/GameLua.h"
#include "client/game/GameOffsets.h"
#include "client/game/IntroSkip.h"
#include "client/game/PageLayerInstall.h"
#include "client/runtime/DirectInputHooks.h"
#include "client/runtime/DxgiHooks.h"
#include "platform/hook/HookEngine.h"
#include "shared/Log.h"

namespace qor::client {
namespace {

void CheckGameBuild() {
  const uintptr_t base = GameBase();
  uint32_t headerOffset = 0, timestamp = 0;
  if (!SafeRead32(base + 0x3C, &headerOffset) || !SafeRead32(base + headerOffset + 8, &timestamp)) timestamp = 0;
  if (timestamp != offsets::kGameTimestamp)
    LogFormat("[client] unknown game build (timestamp {:08X}, expected {:08X}); memory offsets may be wrong", timestamp,
              offsets::kGameTimestamp);
}

}  // namespace

int InstallHooks(const HookTarget* targets, int count) {
  int made = 0;
  for (int i = 0; i < count; ++i) {
    const HookTarget& t = targets[i];
    void* target = reinterpret_cast<void*>(GameBase() + t.offset);
    void* trampoline = nullptr;
    if (hook::CreateHook(target, t.detour, &trampoline) != hook::HookStatus::Ok) {
      LogFormat("[client] could not hook {}", t.name);
      continue;
    }
    // The trampoline is in place before the jump to the detour is written.
    *t.trampoline = trampoline;
    if (hook::EnableHook(target) != hook::HookStatus::Ok) {
      LogFormat("[client] could not hook {}", t.name);
      continue;
    }
    ++made;
  }
  return made;
}

bool GameDE::Install(FrameCallback onFrame) {
  CheckGameBuild();
  if (const hook::HookStatus status = hook::InitializeHooks(); status != hook::HookStatus::Ok) {
    LogFormat("[client] could not start the hook engine: {}", hook::HookStatusText(status));
    return false;
  }
  InstallGameHooksBeforePageLayer();
  HookLuaNewState();
  HookDirectInput();
  InstallPageLayer(*this);
  InstallGameHooksAfterPageLayer();
  InstallVideoSkip();
  return InstallDxgiHooks(std::move(onFrame));
}

}  // namespace qor::client
