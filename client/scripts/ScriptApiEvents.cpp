#include <algorithm>
#include <cmath>
#include <limits>

#include "client/net/NetClient.h"
#include "client/scripts/ScriptApi.h"
#include "client/scripts/ScriptValueLua.h"
#include "shared/Log.h"

namespace qor::client {
namespace {

using Resource = ClientScripts::Resource;

void AddHandler(lua_State* L, std::map<std::string, std::vector<Handler>>& map) {
  const std::string name(CheckString(L, 1));
  CheckFunction(L, 2);
  map[name].push_back(MakeHandler(L, 2));
}

int EventsOnServer(lua_State* L, Resource& resource) {
  AddHandler(L, resource.serverHandlers);
  return 0;
}

int EventsOn(lua_State* L, Resource& resource) {
  AddHandler(L, resource.localHandlers);
  return 0;
}

// A table over a limit would arrive cut, as if the script had sent less: the script hears of it instead.
ScriptValues EventValues(lua_State* L, const char* function) {
  std::string overLimit;
  ScriptValues values = LuaArgsToScriptValues(L, 1, &overLimit);
  if (!overLimit.empty()) luaL_error(L, "%s: %s", function, overLimit.c_str());
  return values;
}

// The wire cuts a longer string.
bool HoldsAStringTooLongToSend(const ScriptValue& value) {
  if (value.IsString()) return value.AsString().size() > kMaxWireStringBytes;
  if (!value.IsTable()) return false;
  for (const auto& [key, item] : value.AsTable()) {
    if (HoldsAStringTooLongToSend(key) || HoldsAStringTooLongToSend(item)) return true;
  }
  return false;
}

int EventsEmitServer(lua_State* L, Resource& resource) {
  const std::string name(CheckString(L, 1));
  const ScriptValues values = EventValues(L, "events.emitServer");
  for (const ScriptValue& value : values) {
    if (HoldsAStringTooLongToSend(value)) return luaL_error(L, "events.emitServer: string too long");
  }
  if (NetClient* net = resource.host->net()) net->SendScriptEvent(resource.name, name, values);
  return 0;
}

int EventsEmit(lua_State* L, Resource& resource) {
  const std::string name(CheckString(L, 1));
  if (const std::string refused = resource.host->NestingRefusal("events.emit"); !refused.empty()) {
    return luaL_error(L, "%s", refused.c_str());
  }
  const ScriptValues values = EventValues(L, "events.emit");
  resource.host->OnLocalEvent(name, values);
  return 0;
}

int AddTimer(lua_State* L, Resource& resource, bool repeat) {
  const int64_t ms = TimerMilliseconds(CheckNumber(L, 1));
  CheckFunction(L, 2);
  ScriptTimer timer;
  timer.id = resource.nextTimerId++;
  timer.due = AddMilliseconds(resource.host->environment().steadyNs(), ms);
  timer.intervalMs = repeat ? (ms == 0 ? 1 : ms) : 0;
  timer.fn = MakeHandler(L, 2);
  resource.timers.push_back(std::move(timer));
  lua_pushinteger(L, resource.timers.back().id);
  return 1;
}

int TimerAfter(lua_State* L, Resource& resource) { return AddTimer(L, resource, false); }
int TimerEvery(lua_State* L, Resource& resource) { return AddTimer(L, resource, true); }

int TimerCancel(lua_State* L, Resource& resource) {
  const double id = CheckNumber(L, 1);
  std::erase_if(resource.timers, [&](const ScriptTimer& timer) { return static_cast<double>(timer.id) == id; });
  return 0;
}

int ChatSend(lua_State* L, Resource& resource) {
  const std::string text(CheckString(L, 1));
  if (NetClient* net = resource.host->net()) net->SendChat(text);
  return 0;
}

// Inside the protected call, since a script may make even the lookup of the global fail.
int CallGlobalToString(lua_State* L) {
  lua_getglobal(L, "tostring");
  lua_insert(L, 1);
  lua_call(L, 1, 1);
  return 1;
}

int Print(lua_State* L, Resource& resource) {
  const int count = lua_gettop(L);
  // The log keeps the first bytes of a line: of a huge text only those are put together, and the line still
  // tells the whole size.
  std::string line = fmt::format("[script:{}] ", resource.name);
  size_t size = line.size();
  const auto append = [&](const char* text, size_t n) {
    size += n;
    if (line.size() < kLogMessageLimit) line.append(text, std::min(n, kLogMessageLimit - line.size()));
  };
  for (int i = 1; i <= count; ++i) {
    if (i > 1) append("\t", 1);
    lua_pushcfunction(L, CallGlobalToString);
    lua_pushvalue(L, i);
    if (lua_pcall(L, 1, 1, 0) == LUA_OK && lua_type(L, -1) == LUA_TSTRING) {
      size_t n = 0;
      const char* text = lua_tolstring(L, -1, &n);
      append(text, n);
    } else {
      append("?", 1);
    }
    lua_pop(L, 1);
  }
  LogFirstBytes(line, size);
  return 0;
}

}  // namespace

int64_t TimerMilliseconds(double ms) {
  if (!(ms > 0)) return 0;  // NaN too
  if (ms >= 9.2e18) return std::numeric_limits<int64_t>::max();
  return static_cast<int64_t>(ms);
}

int64_t AddMilliseconds(int64_t nowNs, int64_t ms) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  if (ms > (kMax - nowNs) / 1'000'000) return kMax;
  return nowNs + ms * 1'000'000;
}

void RegisterApiTable(Resource& resource, const char* table, std::initializer_list<ApiEntryPoint> functions) {
  lua_State* L = resource.lua;
  lua_newtable(L);
  for (const ApiEntryPoint& function : functions) SetFunction(L, function.name, function.fn, &resource);
  lua_setglobal(L, table);
}

void RegisterScriptApi(Resource& resource) {
  RegisterEventsApi(resource);
  RegisterPeopleApi(resource);
  RegisterMarkerApi(resource);
  RegisterNativesApi(resource);
  RegisterKeysApi(resource);
  RegisterChatApi(resource);
  BindUi(resource.lua, resource);
  RegisterHudAndCameraApi(resource);
}

void RegisterEventsApi(Resource& resource) {
  lua_State* L = resource.lua;
  lua_pushlightuserdata(L, &resource);
  lua_pushcclosure(L, ApiEntry<Print>, 1);
  lua_setglobal(L, "print");
  RegisterApiTable(resource, "events",
                   {{"onServer", ApiEntry<EventsOnServer>},
                    {"emitServer", ApiEntry<EventsEmitServer>},
                    {"on", ApiEntry<EventsOn>},
                    {"emit", ApiEntry<EventsEmit>}});
  RegisterApiTable(
      resource, "timer",
      {{"after", ApiEntry<TimerAfter>}, {"every", ApiEntry<TimerEvery>}, {"cancel", ApiEntry<TimerCancel>}});
}

void RegisterChatApi(Resource& resource) { RegisterApiTable(resource, "chat", {{"send", ApiEntry<ChatSend>}}); }

}  // namespace qor::client
