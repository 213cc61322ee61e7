#include "client/game/engine/GameLua.h"

#include <cstring>

#include "client/game/engine/EngineAccess.h"
#include "client/game/engine/EngineGuard.h"
#include "client/game/engine/GameBase.h"
#include "client/game/engine/GameLayout.h"
#include "client/game/engine/GameOffsets.h"
#include "platform/hook/HookEngine.h"
#include "shared/Log.h"

namespace qor::client {
namespace {

using LuaNewState = void* (*)(void*, void*, void*, void*);
LuaNewState g_luaNewState = nullptr;

__attribute__((noinline)) void* DetourLuaNewState(void* a, void* b, void* c, void* d) {
  void* state = g_luaNewState(a, b, c, d);
  NoteNewLuaState(state, reinterpret_cast<uintptr_t>(__builtin_return_address(0)));
  return state;
}

template <typename R, typename... A>
R CallLua(uintptr_t offset, A... args) {
  return reinterpret_cast<R (*)(A...)>(GameBase() + offset)(args...);
}

}  // namespace

GameLuaRegistry& GameLuaStates() {
  static GameLuaRegistry registry;
  return registry;
}

bool HookLuaNewState() {
  void* target = GameAddress<void>(offsets::kLuaNewState);
  void* trampoline = nullptr;
  if (hook::CreateHook(target, reinterpret_cast<void*>(&DetourLuaNewState), &trampoline) != hook::HookStatus::Ok ||
      (g_luaNewState = reinterpret_cast<LuaNewState>(trampoline), hook::EnableHook(target) != hook::HookStatus::Ok)) {
    Log("[lua] could not hook lua_newstate");
    return false;
  }
  return true;
}

void NoteNewLuaState(GameLuaState state, uintptr_t returnAddress) {
  if (state == nullptr || returnAddress != GameBase() + offsets::kLuaNewStateCaller) return;
  GameLuaRegistry& registry = GameLuaStates();
  std::lock_guard lock(registry.lock);
  registry.states.push_back(state);
}

bool IsGameLuaStateAlive(GameLuaState state) {
  const uintptr_t l = reinterpret_cast<uintptr_t>(state);
  uintptr_t global = 0, marker = 0, back = 0;
  return SafeReadPtr(l - layout::luaState::kGlobalBefore, global) &&
         SafeReadPtr(global + layout::luaGlobal::kMarker, marker) && marker == GameBase() + offsets::kLuaGlobalMarker &&
         SafeReadPtr(global + layout::luaGlobal::kMainState, back) && back == l;
}

size_t PruneGameLuaStates(std::vector<GameLuaState>& states) {
  const size_t before = states.size();
  std::erase_if(states, [](GameLuaState s) { return !IsGameLuaStateAlive(s); });
  return before - states.size();
}

GameLuaState CurrentGameLuaState() {
  GameLuaRegistry& registry = GameLuaStates();
  std::lock_guard lock(registry.lock);
  PruneGameLuaStates(registry.states);
  return registry.states.empty() ? nullptr : registry.states.front();
}

int LoadAndCallChunk(GameLuaState state, std::string_view chunk, int resultCount) {
  const char* data = chunk.data();
  const size_t size = chunk.size();
  int status = 0;
  if (!Guarded([&] { status = CallLua<int>(offsets::kLuaLoadBuffer, state, data, size, "=qor", "t"); })) return -1;
  if (status != 0) return status;
  if (!Guarded([&] { status = CallLua<int>(offsets::kLuaPCall, state, 0, resultCount, 0); })) return -1;
  return status;
}

int GameLuaGetTop(GameLuaState state) {
  int top = -1;
  return Guarded([&] { top = CallLua<int>(offsets::kLuaGetTop, state); }) ? top : -1;
}

void GameLuaSetTop(GameLuaState state, int top) {
  Guarded([&] { CallLua<void>(offsets::kLuaSetTop, state, top); });
}

const char* GameLuaToString(GameLuaState state, int index, size_t* length) {
  const char* text = nullptr;
  size_t size = 0;
  if (!Guarded([&] { text = CallLua<const char*>(offsets::kLuaToLString, state, index, &size); })) return nullptr;
  if (length != nullptr) *length = text != nullptr ? size : 0;
  return text;
}

namespace {

// A result longer than this is refused rather than copied; the game's state may be hurt if it says more.
constexpr size_t kMaxLuaText = 16 * 1024 * 1024;

enum class TopText { Text, None, TooLong, Faulted };

// The text on top of the stack, whole: its length comes from Lua, not from a terminator.
TopText ReadTopText(GameLuaState state, std::string& out, size_t& length) {
  length = 0;
  const char* text = GameLuaToString(state, -1, &length);
  if (text == nullptr) return TopText::None;
  if (length > kMaxLuaText) return TopText::TooLong;
  std::string copy(length, '\0');
  if (!Guarded([&] { std::memcpy(copy.data(), text, length); })) return TopText::Faulted;
  out = std::move(copy);
  return TopText::Text;
}

}  // namespace

bool RunGameLua(std::string_view chunk, std::string& error, std::string* result) {
  GameLuaState state = CurrentGameLuaState();
  if (state == nullptr) {
    error = "the game's script machine doesn't exist yet";
    return false;
  }
  const int top = GameLuaGetTop(state);
  if (top < 0) {
    error = "the game's Lua state is gone";
    return false;
  }
  const int status = LoadAndCallChunk(state, chunk, result != nullptr ? 1 : 0);
  if (status == 0) {
    if (result == nullptr) return true;
    result->clear();
    size_t length = 0;
    const TopText read = GameLuaGetTop(state) > top ? ReadTopText(state, *result, length) : TopText::None;
    GameLuaSetTop(state, top);
    if (read == TopText::TooLong) error = fmt::format("the result is too long ({} bytes)", length);
    if (read == TopText::Faulted) error = "the game crashed handing over the result";
    return read == TopText::Text || read == TopText::None;
  }
  size_t length = 0;
  if (status < 0) {
    error = "the game crashed running the chunk";
  } else if (ReadTopText(state, error, length) != TopText::Text) {
    error = "unknown Lua error";
  }
  GameLuaSetTop(state, top);
  return false;
}

}  // namespace qor::client
