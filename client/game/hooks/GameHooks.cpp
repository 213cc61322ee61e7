// Hook installation: the build check, the hook engine and the game's functions in their order, the runtime's input,
// page-layer and Present installers among them.

#include "client/game/hooks/GameHooks.h"

#include <algorithm>

#include "client/game/GameDE.h"
#include "client/game/engine/EngineAccess.h"
#include "client/game/engine/GameBase.h"
#include "client/game/engine/GameLua.h"
#include "client/game/engine/GameOffsets.h"
#include "client/game/world/IntroSkip.h"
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
  if (runtimeHooks.directInput) runtimeHooks.directInput();
  if (runtimeHooks.pageLayer) runtimeHooks.pageLayer(*this);
  InstallGameHooksAfterPageLayer();
  InstallVideoSkip();
  // Without the runtime's Present installer no frame hook goes in, and the start-up must not wait for a frame.
  return runtimeHooks.present && runtimeHooks.present(std::move(onFrame));
}

}  // namespace qor::client
