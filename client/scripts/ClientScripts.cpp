#include "client/scripts/ClientScripts.h"

#include <algorithm>

#include "client/game/IGame.h"
#include "client/game/IWebLayer.h"
#include "client/net/NetClient.h"
#include "client/scripts/ScriptApi.h"
#include "client/scripts/ScriptSandbox.h"
#include "client/scripts/ScriptValueLua.h"
#include "client/scripts/ThreadStack.h"
#include "lualib.h"
#include "shared/Log.h"

namespace qor::client {

namespace {

struct ArgsFrame {
  const ScriptValues* values;
  std::vector<LuaRef>* refs;
};

// Runs inside a protected call: running out of memory or stack is an error, not a crash.
int MakeArgumentRefs(lua_State* L) {
  const auto* frame = static_cast<const ArgsFrame*>(lua_touserdata(L, 1));
  for (const ScriptValue& value : *frame->values) {
    PushScriptValueOnStack(L, value);
    frame->refs->push_back(LuaRef::FromTop(L));
  }
  return 0;
}

// A script saved with a byte-order mark loads as it does from a file through Lua's own loader, which skips it.
std::string_view WithoutByteOrderMark(std::string_view text) {
  constexpr std::string_view kMark = "\xEF\xBB\xBF";
  return text.starts_with(kMark) ? text.substr(kMark.size()) : text;
}

}  // namespace

ClientScripts::Resource::Resource(std::string resourceName, uint64_t runNumber, ClientScripts* owner)
    : name(std::move(resourceName)), lua(luaL_newstate()), run(runNumber), host(owner) {}

ClientScripts::Resource::~Resource() {
  closing = true;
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
  DestroyAll();
}

void ClientScripts::DestroyAll() {
  // Out of the list first: nothing may reach a resource while it, or one before it, is destroyed.
  std::vector<std::unique_ptr<Resource>> stopping;
  stopping.swap(resources_);
  for (auto& resource : stopping) resource.reset();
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
  resource->files = std::make_shared<WebFileMap>();
  for (const File& file : files) (*resource->files)[file.path] = file.content;
  RegisterWebApi(*resource);
  lua_pushlstring(L, name.data(), name.size());
  lua_setglobal(L, "RESOURCE_NAME");

  PushTracebackHandler(L);
  const LuaRef traceback = LuaRef::FromTop(L);
  for (const File& file : files) {
    if (!file.isClientScript) continue;
    std::string error = LoadTextChunk(L, WithoutByteOrderMark(file.content), "@" + name + "/" + file.path);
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
    if (IWebLayer* web = game_->GetWebLayer()) {
      web->Close(name);
      DropPageMessagesOf(*web, name);
    }
  }
  std::unique_ptr<Resource> stopped = std::move(*found);
  resources_.erase(found);
  stopped.reset();  // its finalizers run with the resource already out of the list
}

void ClientScripts::OnResourceStop(const std::string& resource) { StopResource(resource); }

void ClientScripts::OnStopAll() {
  if (game_ != nullptr) {
    if (IWebLayer* web = game_->GetWebLayer()) {
      web->CloseAll();
      web->TakeMessages();
    }
  }
  pageMessages_.clear();
  if (!resources_.empty()) LogFormat("[scripts] stopping {} client resource(s)", resources_.size());
  DestroyAll();
  if (scriptHiddenHud_ != 0) {
    scriptHiddenHud_ = 0;
    if (game_ != nullptr) game_->SetScriptHudHidden(0);
  }
}

std::optional<uintptr_t> ClientScripts::StackRoom() {
  const uintptr_t low = ThreadStackLowLimit();
  if (low == 0) return std::nullopt;
  const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  return here > low ? here - low : 0;
}

std::string ClientScripts::NestingRefusal(const char* function) const {
  if (nesting_ >= kMaxNesting) return fmt::format("{} nested too deeply", function);
  const std::optional<uintptr_t> room = StackRoom();
  if (!room || *room >= kEntryStackBytes) return {};
  // Not nested: the thread itself has less stack than an entry needs, however the script is written.
  if (nesting_ == 0) {
    return fmt::format("{}: only {} KiB of stack left on this thread, {} KiB needed", function, *room >> 10,
                       kEntryStackBytes >> 10);
  }
  return fmt::format("{} nested too deeply", function);
}

void ClientScripts::LogStackRoomOnce() {
  if (stackRoomLogged_) return;
  stackRoomLogged_ = true;
  if (const std::optional<uintptr_t> room = StackRoom()) {
    LogFormat(
        "[scripts] stack left on the render thread at the first script tick: {} KiB ({} KiB needed to nest "
        "events.emit and ui.window)",
        *room >> 10, kEntryStackBytes >> 10);
  } else {
    Log("[scripts] stack left on the render thread at the first script tick: not known");
  }
}

void ClientScripts::DeliverEvent(bool server, const std::string& event, const std::vector<ScriptValue>& args) {
  const Nesting nested(*this);
  // Handlers cannot start or stop resources, so the list stays as it is during delivery.
  for (size_t i = 0; i < resources_.size(); ++i) {
    Resource& resource = *resources_[i];
    auto& map = server ? resource.serverHandlers : resource.localHandlers;
    const auto found = map.find(event);
    if (found == map.end()) continue;
    const std::vector<Handler> handlers = found->second;
    const auto values = ToLuaArgs(resource, args, event.c_str());
    if (!values) continue;
    for (const Handler& handler : handlers) CallScriptHandlerWithArgs(resource, handler, event.c_str(), *values);
  }
}

void ClientScripts::OnServerEvent(const std::string&, const std::string& event, const std::vector<ScriptValue>& args) {
  DeliverEvent(true, event, args);
}

void ClientScripts::OnLocalEvent(const std::string& event, const std::vector<ScriptValue>& args) {
  DeliverEvent(false, event, args);
}

bool ClientScripts::CallScriptHandler(Resource& resource, const Handler& handler, const char* context) {
  return CallScriptHandlerWithArgs(resource, handler, context, {});
}

bool ClientScripts::CallScriptHandlerWithValue(Resource& resource, const Handler& handler, const char* context,
                                               const LuaRef& value) {
  return CallScriptHandlerWithArgs(resource, handler, context, std::vector<LuaRef>{value});
}

bool ClientScripts::CallScriptHandlerWithArgs(Resource& resource, const Handler& handler, const char* context,
                                              const std::vector<LuaRef>& args) {
  lua_State* L = resource.lua;
  if (!lua_checkstack(L, static_cast<int>(args.size()) + 2)) {
    ReportScriptError(resource, context, "stack overflow");
    return false;
  }
  // Called straight from here, so the traceback holds only the script's own frames.
  handler.fn.Push(L);
  for (const LuaRef& arg : args) arg.Push(L);
  const std::string error = ProtectedCall(L, static_cast<int>(args.size()), handler.errorHandler);
  if (error.empty()) return true;
  ReportScriptError(resource, context, error);
  return false;
}

std::optional<std::vector<LuaRef>> ClientScripts::ToLuaArgs(Resource& resource, const ScriptValues& values,
                                                            const char* context) {
  std::vector<LuaRef> refs;
  refs.reserve(values.size());
  lua_State* L = resource.lua;
  const ArgsFrame frame{&values, &refs};
  if (!lua_checkstack(L, 3)) {
    ReportScriptError(resource, context, "stack overflow");
    return std::nullopt;
  }
  lua_pushcfunction(L, MakeArgumentRefs);
  lua_pushlightuserdata(L, const_cast<ArgsFrame*>(&frame));
  if (lua_pcall(L, 1, 0, 0) != LUA_OK) {
    const char* text = lua_tostring(L, -1);
    ReportScriptError(resource, context, text != nullptr ? text : "?");
    lua_pop(L, 1);
    return std::nullopt;
  }
  return refs;
}

void ClientScripts::ReportScriptError(Resource& resource, const char* context, const std::string& error) {
  if (error == resource.lastError) return;
  resource.lastError = error;
  LogFormat("[script:{}] error in {}: {}", resource.name, context, error);
}

}  // namespace qor::client
