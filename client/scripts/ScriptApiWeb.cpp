#include "client/game/IGame.h"
#include "client/game/IWebLayer.h"
#include "client/scripts/ScriptApi.h"
#include "client/scripts/ScriptValueJson.h"
#include "client/scripts/ScriptValueLua.h"
#include "shared/Log.h"

namespace qor::client {
namespace {

using Resource = ClientScripts::Resource;

IWebLayer* Layer(Resource& resource) {
  IGame* game = resource.host->game();
  return game != nullptr ? game->GetWebLayer() : nullptr;
}

int WebOpen(lua_State* L, Resource& resource) {
  const std::string path(CheckString(L, 1));
  if (IWebLayer* web = Layer(resource)) {
    web->Open(resource.name, resource.files, path);
  } else {
    LogFormat("[script:{}] web pages aren't available in this edition", resource.name);
  }
  return 0;
}

int WebClose(lua_State*, Resource& resource) {
  if (IWebLayer* web = Layer(resource)) web->Close(resource.name);
  return 0;
}

int WebShow(lua_State* L, Resource& resource) {
  const bool visible = CheckBoolean(L, 1);
  if (IWebLayer* web = Layer(resource)) web->Show(resource.name, visible);
  return 0;
}

int WebFocus(lua_State* L, Resource& resource) {
  const bool focused = CheckBoolean(L, 1);
  if (IWebLayer* web = Layer(resource)) web->Focus(resource.name, focused);
  return 0;
}

int WebEmit(lua_State* L, Resource& resource) {
  const std::string event(CheckString(L, 1));
  IWebLayer* web = Layer(resource);
  if (web == nullptr) return 0;
  std::string error;
  const ScriptValue value = lua_gettop(L) >= 2 ? LuaToScriptValue(L, 2, &error) : ScriptValue();
  // Text that is not UTF-8 can't be JSON: the JSON writer's error becomes the script's error.
  const std::string json = ScriptValueToJson(value).dump();
  if (!error.empty()) LogFormat("[script:{}] web.emit('{}'): {}", resource.name, event, error);
  web->Emit(resource.name, event, json);
  return 0;
}

int WebOn(lua_State* L, Resource& resource) {
  const std::string event(CheckString(L, 1));
  CheckFunction(L, 2);
  resource.webHandlers[event].push_back(MakeHandler(L, 2));
  return 0;
}

}  // namespace

void RegisterWebApi(Resource& resource) {
  RegisterApiTable(resource, "web",
                   {{"open", ApiEntry<WebOpen>},
                    {"close", ApiEntry<WebClose>},
                    {"show", ApiEntry<WebShow>},
                    {"focus", ApiEntry<WebFocus>},
                    {"emit", ApiEntry<WebEmit>},
                    {"on", ApiEntry<WebOn>}});
}

}  // namespace qor::client
