#pragma once
// Our thin layer over the Lua 5.4 C API: strict argument checks, function references that
// survive copied handler lists and protected calls with a traceback (Lua is compiled as C++, so
// its errors unwind C++ frames).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "lauxlib.h"
#include "lua.h"

namespace qor::client {

// A registry reference, released when the last copy goes. Used only while its state lives. It
// keeps the state's main thread: the thread that made it may be a coroutine collected long before.
class LuaRef {
 public:
  LuaRef() = default;
  // Takes the value on top of the stack (popping it).
  static LuaRef FromTop(lua_State* L);
  void Push(lua_State* L) const;
  bool valid() const { return ref_ != nullptr; }

 private:
  struct Ref {
    Ref(lua_State* state, int reference) : L(state), ref(reference) {}
    lua_State* L;
    int ref;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    ~Ref() { luaL_unref(L, LUA_REGISTRYINDEX, ref); }
  };
  std::shared_ptr<Ref> ref_;
};

// A script function kept with the error handler that was the state's default when it was stored.
struct Handler {
  LuaRef fn;
  LuaRef errorHandler;
};

// The main thread of the state that `L` (perhaps a coroutine) belongs to.
lua_State* MainThread(lua_State* L);

// Pushes the default error handler: the message (or a fixed text for a non-string) and a traceback.
void PushTracebackHandler(lua_State* L);
// Makes a handler of the function at `index`.
Handler MakeHandler(lua_State* L, int index);

// Calls the function below `nargs` arguments on the stack with the error handler on top of
// them already removed; returns the empty text on success, else the error text. Results dropped.
std::string ProtectedCall(lua_State* L, int nargs, const LuaRef& errorHandler);

// Loads a text chunk only; a precompiled chunk is refused. Pushes the function on success.
std::string LoadTextChunk(lua_State* L, std::string_view text, const std::string& chunkName);

// Strict checks: a number is not a string and a string is not a number.
std::string_view CheckString(lua_State* L, int index);
double CheckNumber(lua_State* L, int index);
// A whole number: an integer, or a float with an exact whole value in the integer range (every
// number that came through an event is a float, so 5.0 must do); 1.5 is refused.
lua_Integer CheckWholeNumber(lua_State* L, int index);
// A whole-number id of 0 to 0xFFFF; anything else is refused.
uint16_t CheckWholeId(lua_State* L, int index);
// The nearest integer as an id; nothing when it is outside 0 to 0xFFFF (no such entity).
std::optional<uint16_t> CheckRoundedId(lua_State* L, int index);
// A number given as a whole value (as CheckWholeNumber takes it), or nothing.
std::optional<lua_Integer> ToWholeNumber(lua_State* L, int index);
// A number truncated toward zero into [low, high]; NaN gives 0 clamped.
int64_t TruncateClamped(double number, int64_t low, int64_t high);
// The nearest integer of a number.
lua_Integer CheckRoundedInteger(lua_State* L, int index);
void CheckFunction(lua_State* L, int index);
bool CheckBoolean(lua_State* L, int index);

// Sets t[name] = function with one light-userdata upvalue, for the table on top of the stack.
void SetFunction(lua_State* L, const char* name, lua_CFunction fn, void* context);
// The light-userdata upvalue of the running bound function.
template <typename T>
T* Context(lua_State* L) {
  return static_cast<T*>(lua_touserdata(L, lua_upvalueindex(1)));
}

}  // namespace qor::client
