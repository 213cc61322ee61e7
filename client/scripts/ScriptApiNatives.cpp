// natives and physics: calls into the game that finish on its logic thread and answer in a later
// tick, only ever to the run of the resource that asked.

#include <fmt/format.h>

#include <limits>
#include <nlohmann/json.hpp>

#include "client/game/IGame.h"
#include "client/scripts/ScriptApi.h"
#include "client/scripts/ScriptValueLua.h"
#include "shared/Log.h"

namespace qor::client {
namespace {

using Resource = ClientScripts::Resource;

int RegisterCallback(lua_State* L, Resource& resource, int index) {
  const int number = resource.nextCallbackId++;
  resource.nativeCallbacks[number] = MakeHandler(L, index);
  return number;
}

int NativesCall(lua_State* L, Resource& resource) {
  const std::string target(CheckString(L, 1));
  const std::string function(CheckString(L, 2));
  int last = lua_gettop(L);
  const int callbackIndex = last >= 3 && lua_type(L, last) == LUA_TFUNCTION ? last : 0;
  if (callbackIndex != 0) --last;

  std::vector<ScriptValue> values;
  for (int index = 3; index <= last && values.size() < kMaxScriptValues; ++index) {
    std::string error;
    values.push_back(LuaToScriptValue(L, index, &error));
    if (!error.empty()) {
      LogFormat("[script:{}] natives.call {}: {}", resource.name, function, error);
      return 0;
    }
  }
  const int number = callbackIndex != 0 ? RegisterCallback(L, resource, callbackIndex) : 0;
  IGame* game = resource.host->game();
  if (game == nullptr) return 0;
  // The completion runs on the logic thread: it keeps names and numbers, never the Lua state.
  game->CallNative(
      target, function, values,
      [host = resource.host, name = resource.name, run = resource.run, number, function](bool ok, std::string text) {
        if (number == 0) {
          if (!ok) LogFormat("[script:{}] natives.call {}: {}", name, function, text);
          return;
        }
        host->PushNativeResult({name, number, ok, std::move(text), false, run});
      });
  return 0;
}

std::string EntityName(lua_State* L, const char* prefix) {
  const int64_t id =
      TruncateClamped(CheckNumber(L, 1), std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
  return fmt::format("{}:{}", prefix, id);
}

int NativesPed(lua_State* L, Resource&) {
  const std::string name = EntityName(L, "ped");
  lua_pushlstring(L, name.data(), name.size());
  return 1;
}

int NativesVehicle(lua_State* L, Resource&) {
  const std::string name = EntityName(L, "vehicle");
  lua_pushlstring(L, name.data(), name.size());
  return 1;
}

std::string RayAnswer(const std::optional<IGame::RayHit>& hit) {
  nlohmann::json answer = nlohmann::json::array({hit.has_value()});
  if (hit) {
    for (float number : {hit->position.x, hit->position.y, hit->position.z, hit->normal.x, hit->normal.y, hit->normal.z,
                         hit->distance}) {
      answer.push_back(number);
    }
    if (!hit->kind.empty()) {
      answer.push_back(hit->kind);
      answer.push_back(static_cast<unsigned>(hit->id));
    }
  }
  // A kind that is not UTF-8 is replaced rather than thrown on the logic thread.
  return answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

int PhysicsRaycast(lua_State* L, Resource& resource) {
  Vec3 from, to;
  float* coordinates[] = {&from.x, &from.y, &from.z, &to.x, &to.y, &to.z};
  for (int i = 0; i < 6; ++i) *coordinates[i] = static_cast<float>(CheckNumber(L, i + 1));
  CheckFunction(L, 7);
  const int number = RegisterCallback(L, resource, 7);
  IGame* game = resource.host->game();
  if (game == nullptr) return 0;
  game->Raycast(
      from, to,
      [host = resource.host, name = resource.name, run = resource.run, number](std::optional<IGame::RayHit> hit) {
        host->PushNativeResult({name, number, true, RayAnswer(hit), true, run});
      });
  return 0;
}

}  // namespace

void RegisterNativesApi(Resource& resource) {
  RegisterApiTable(
      resource, "natives",
      {{"call", ApiEntry<NativesCall>}, {"ped", ApiEntry<NativesPed>}, {"vehicle", ApiEntry<NativesVehicle>}});
  RegisterApiTable(resource, "physics", {{"raycast", ApiEntry<PhysicsRaycast>}});
}

}  // namespace qor::client
