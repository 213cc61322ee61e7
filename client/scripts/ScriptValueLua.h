#pragma once
// Lua form of script values, over the plain Lua 5.4 C API.

#include <string>
#include <vector>

#include "client/game/ScriptValue.h"
#include "lua.h"

namespace qor {

// The value at `index`. Only the first error of the whole conversion is stored, and only while
// *error is empty; a null error pointer keeps errors silent. The partial result stands.
ScriptValue LuaToScriptValue(lua_State* L, int index, std::string* error = nullptr, int depth = 0);

// The arguments after the first `skip` stack slots, at most 32; the rest are dropped. A table over a size or
// depth limit is cut, and the first such limit's text is stored in *overLimit when it is given.
ScriptValues LuaArgsToScriptValues(lua_State* L, int skip, std::string* overLimit = nullptr);

// Pushes the Lua form onto the stack (nil pushes nil). Runs out of stack with a Lua error,
// so call it inside a protected call.
void PushScriptValueOnStack(lua_State* L, const ScriptValue& value);

// A registry reference to the Lua form; nil gives LUA_REFNIL, which reads as nil.
int PushScriptValue(lua_State* L, const ScriptValue& value);

// One registry reference per value, in order; the caller releases them with luaL_unref.
std::vector<int> ScriptValuesToLuaArgs(lua_State* L, const ScriptValues& values);

}  // namespace qor
