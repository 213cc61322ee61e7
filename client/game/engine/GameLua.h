#pragma once
// The game's own Lua state: found by hooking lua_newstate, checked for life before each use, and driven through
// the game's Lua functions, every step guarded.

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace qor::client {

using GameLuaState = void*;

struct GameLuaRegistry {
  std::mutex lock;
  std::vector<GameLuaState> states;  // creation order
};

GameLuaRegistry& GameLuaStates();

// Hooks lua_newstate; false (logged) when it can't.
bool HookLuaNewState();

// The detour's work after the game made a state: states made by the script machine are kept.
void NoteNewLuaState(GameLuaState state, uintptr_t returnAddress);

bool IsGameLuaStateAlive(GameLuaState state);
// Removes dead states, keeping the order of the rest; returns how many went. The caller holds the lock.
size_t PruneGameLuaStates(std::vector<GameLuaState>& states);
GameLuaState CurrentGameLuaState();

// Runs chunk in the game's state on the logic thread. On failure error holds the reason; result (optional)
// receives the chunk's first value as text.
bool RunGameLua(std::string_view chunk, std::string& error, std::string* result = nullptr);

// The guarded one-call wrappers.
int LoadAndCallChunk(GameLuaState state, std::string_view chunk, int resultCount);
int GameLuaGetTop(GameLuaState state);
void GameLuaSetTop(GameLuaState state, int top);
// The text at index, null when it is no string or number or the call faulted; length (optional) gets its size.
const char* GameLuaToString(GameLuaState state, int index, size_t* length = nullptr);

}  // namespace qor::client
