#include "client/scripts/ClientScripts.h"

#include <algorithm>

#include "client/game/IGame.h"
#include "client/runtime/NetClient.h"
#include "client/scripts/ScriptApi.h"
#include "client/scripts/ScriptSandbox.h"
#include "client/scripts/ScriptValueLua.h"
#include "client/web/IWebLayer.h"
#include "lualib.h"
#include "shared/Log.h"

namespace qor::client {

uint32_t scriptHiddenHud = 0;
bool keysActive = false;

namespace {

struct CallFrame {
  const Handler* handler;
  const std::vector<ScriptValue>* args;
};

// Runs inside the protected call, so that a conversion that runs out of stack is a script error.
int PushArgumentsAndCall(lua_State* L) {
  const auto* frame = static_cast<const CallFrame*>(lua_touserdata(L, 1));
  luaL_checkstack(L, static_cast<int>(frame->args->size()) + 2, "too many arguments");
  frame->handler->fn.Push(L);
  for (const ScriptValue& value : *frame->args) PushScriptValueOnStack(L, value);
  lua_call(L, static_cast<int>(frame->args->size()), 0);
  return 0;
}

}  // namespace

ClientScripts::Resource::Resource(std::string resourceName, uint64_t runNumber, ClientScripts* owner)
    : name(std::move(resourceName)), lua(luaL_newstate()), run(runNumber), host(owner) {}

ClientScripts::Resource::~Resource() {
  // Every reference into the state goes before the state itself.
  serverHandlers.clear();
  localHandlers.clear();
  drawHandlers.clear();
  keyDownHandlers.clear();
  keyUpHandlers.clear();
  webHandlers.clear();
  timers.clear();
  nativeCallbacks.clear();
  if (lua != nullptr) lua_close(lua);
}

ClientScripts::ClientScripts(IGame* game, NetClient* net, ScriptEnvironment environment)
    : game_(game), net_(net), environment_(std::move(environment)) {}

ClientScripts::~ClientScripts() {
  results_.clear();
  keyStates_.clear();
  resources_.clear();
}

ClientScripts::Resource* ClientScripts::FindRunning(const std::string& name) {
  for (const auto& resource : resources_) {
    if (resource->name == name) return resource.get();
  }
  return nullptr;
}

void ClientScripts::OnResourceStart(const std::string& name, const std::vector<File>& files) {
  StopResource(name);
  auto resource = std::make_unique<Resource>(name, nextRun_++, this);
  lua_State* L = resource->lua;
  OpenSandboxLibraries(L);
  RegisterScriptApi(*resource);
  resource->files = std::make_shared<std::map<std::string, std::string>>();
  for (const File& file : files) (*resource->files)[file.path] = file.content;
  RegisterWebApi(*resource);
  lua_pushlstring(L, name.data(), name.size());
  lua_setglobal(L, "RESOURCE_NAME");

  PushTracebackHandler(L);
  const LuaRef traceback = LuaRef::FromTop(L);
  for (const File& file : files) {
    if (!file.isClientScript) continue;
    std::string error = LoadTextChunk(L, file.content, "@" + name + "/" + file.path);
    if (error.empty()) error = ProtectedCall(L, 0, traceback);
    if (!error.empty()) LogFormat("[script:{}] error loading {}: {}", name, file.path, error);
  }
  LogFormat("[scripts] started client part of {}", name);
  resources_.push_back(std::move(resource));
}

void ClientScripts::StopResource(const std::string& name) {
  const auto found =
      std::find_if(resources_.begin(), resources_.end(), [&](const auto& resource) { return resource->name == name; });
  if (found == resources_.end()) return;
  if (net_ != nullptr) {
    for (uint16_t id : (*found)->labelIds) net_->EraseScriptLabel(id);
    for (uint16_t id : (*found)->blipIds) net_->EraseScriptBlip(id);
  }
  if (game_ != nullptr) {
    if (IWebLayer* web = game_->GetWebLayer()) web->Close(name);
  }
  std::unique_ptr<Resource> stopped = std::move(*found);
  resources_.erase(found);
}

void ClientScripts::OnResourceStop(const std::string& resource) { StopResource(resource); }

void ClientScripts::OnStopAll() {
  if (game_ != nullptr) {
    if (IWebLayer* web = game_->GetWebLayer()) web->CloseAll();
  }
  if (!resources_.empty()) LogFormat("[scripts] stopping {} client resource(s)", resources_.size());
  resources_.clear();
  if (scriptHiddenHud != 0) {
    scriptHiddenHud = 0;
    if (game_ != nullptr) game_->SetScriptHudHidden(0);
  }
}

void ClientScripts::DeliverEvent(bool server, const std::string& event, const std::vector<ScriptValue>& args) {
  // Handlers cannot start or stop resources, so the list stays as it is during delivery.
  for (size_t i = 0; i < resources_.size(); ++i) {
    Resource& resource = *resources_[i];
    auto& map = server ? resource.serverHandlers : resource.localHandlers;
    const auto found = map.find(event);
    if (found == map.end()) continue;
    const std::vector<Handler> handlers = found->second;
    for (const Handler& handler : handlers) CallScriptHandlerWithArgs(resource, handler, event.c_str(), args);
  }
}

void ClientScripts::OnServerEvent(const std::string&, const std::string& event, const std::vector<ScriptValue>& args) {
  DeliverEvent(true, event, args);
}

void ClientScripts::OnLocalEvent(const std::string& event, const std::vector<ScriptValue>& args) {
  DeliverEvent(false, event, args);
}

bool ClientScripts::CallScriptHandler(Resource& resource, const Handler& handler, const char* context) {
  static const std::vector<ScriptValue> kNone;
  return CallScriptHandlerWithArgs(resource, handler, context, kNone);
}

bool ClientScripts::CallScriptHandlerWithArgs(Resource& resource, const Handler& handler, const char* context,
                                              const std::vector<ScriptValue>& args) {
  lua_State* L = resource.lua;
  const CallFrame frame{&handler, &args};
  lua_pushcfunction(L, PushArgumentsAndCall);
  lua_pushlightuserdata(L, const_cast<CallFrame*>(&frame));
  const std::string error = ProtectedCall(L, 1, handler.errorHandler);
  if (error.empty()) return true;
  if (error != resource.lastError) {
    resource.lastError = error;
    LogFormat("[script:{}] error in {}: {}", resource.name, context, error);
  }
  return false;
}

}  // namespace qor::client
