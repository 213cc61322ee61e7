#pragma once
// The client half of the server's resources: one sandboxed Lua state per running resource, the
// script API registered in it, and the delivery of events, keys, timers, page messages and
// asynchronous results to the functions the scripts registered. Render thread only, except
// PushNativeResult.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "client/game/IWebLayer.h"
#include "client/net/ScriptListener.h"
#include "client/scripts/LuaBinding.h"
#include "client/scripts/ScriptEnvironment.h"

namespace qor::client {

class IGame;
class NetClient;

struct ScriptTimer {
  int id = 0;
  int64_t due = 0;         // steady ns
  int64_t intervalMs = 0;  // 0: once
  Handler fn;
};

struct NativeResult {
  std::string resource;
  int callbackId = 0;
  bool ok = false;
  std::string text;
  bool textIsArgs = false;
  // The run of the resource that asked; a later run under the same name never gets it.
  uint64_t run = 0;
};

class ClientScripts : public ScriptListener {
 public:
  struct Resource {
    Resource(std::string resourceName, uint64_t runNumber, ClientScripts* owner);
    ~Resource();
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;

    std::string name;
    lua_State* lua = nullptr;
    std::map<std::string, std::vector<Handler>> serverHandlers;
    std::map<std::string, std::vector<Handler>> localHandlers;
    std::vector<Handler> drawHandlers;
    std::map<int, std::vector<Handler>> keyDownHandlers;
    std::map<int, std::vector<Handler>> keyUpHandlers;
    bool uiInputEnabled = false;
    std::map<std::string, std::vector<Handler>> webHandlers;
    std::shared_ptr<WebFileMap> files;
    std::string lastError;
    std::vector<ScriptTimer> timers;
    int nextTimerId = 1;
    std::map<int, Handler> nativeCallbacks;
    int nextCallbackId = 1;
    // Sets: a resource may hold thousands and destroy them in any order.
    std::set<uint16_t> labelIds;
    std::set<uint16_t> blipIds;
    uint64_t run = 0;
    ClientScripts* host = nullptr;
    // Set before the state closes: finalizers run then, and the script API must do nothing.
    bool closing = false;
  };

  ClientScripts(IGame* game, NetClient* net, ScriptEnvironment environment = ScriptEnvironment::System());
  ~ClientScripts() override;

  void OnResourceStart(const std::string& resource, const std::vector<File>& files) override;
  void OnResourceStop(const std::string& resource) override;
  void OnServerEvent(const std::string& resource, const std::string& event,
                     const std::vector<ScriptValue>& args) override;
  void OnStopAll() override;
  void OnLocalEvent(const std::string& event, const std::vector<ScriptValue>& args) override;

  void StopResource(const std::string& name);
  void TickScripts(bool overlayInputOpen);
  bool WantsInput();
  // From any thread.
  void PushNativeResult(NativeResult result);

  // Calls a handler in protected mode; an error is logged once per distinct text.
  bool CallScriptHandler(Resource& resource, const Handler& handler, const char* context);
  bool CallScriptHandlerWithValue(Resource& resource, const Handler& handler, const char* context, const LuaRef& value);
  bool CallScriptHandlerWithArgs(Resource& resource, const Handler& handler, const char* context,
                                 const std::vector<LuaRef>& args);
  // The Lua values of `values` in the resource's state, made once for all of its handlers; an
  // allocation failure is reported like a handler error and gives nothing.
  std::optional<std::vector<LuaRef>> ToLuaArgs(Resource& resource, const ScriptValues& values, const char* context);
  void ReportScriptError(Resource& resource, const char* context, const std::string& error);

  IGame* game() const { return game_; }
  NetClient* net() const { return net_; }
  const ScriptEnvironment& environment() const { return environment_; }
  const std::vector<std::unique_ptr<Resource>>& resources() const { return resources_; }
  // HUD parts hidden by scripts: one mask for every resource of the host.
  uint32_t scriptHiddenHud() const { return scriptHiddenHud_; }
  void SetScriptHiddenHud(uint32_t mask) { scriptHiddenHud_ = mask; }
  // Whether the keys reach the scripts in this tick: the game window is in front and the overlay leaves them.
  bool keysActive() const { return keysActive_; }
  Resource* FindRunning(const std::string& name);
  // Script code run again from inside script code: the events that events.emit delivers, the body of ui.window.
  // Lua bounds the C calls of each state, not of a cycle of events through several states, nor of coroutines that
  // each reach back to the main thread through ui.window (every hop starts Lua's count again). So each such entry
  // refuses, raising in the script, past this many nested runs, or when the thread's stack has less room left than
  // one state's own recursion may take before it comes to the next entry, plus a margin.
  static constexpr int kMaxNesting = 200;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  static constexpr uintptr_t kStackScale = 4;  // sanitized frames are several times larger
#else
  static constexpr uintptr_t kStackScale = 1;
#endif
  // Lua lets a state nest about 200 C calls, and 20 more in an error's handler. string.gsub calling back through
  // a table's __index takes the most stack, 2.5 KiB a call on the release build: 530 KiB in all with a long
  // pattern match at each level.
  static constexpr uintptr_t kStateRecursionBytes = (uintptr_t{576} << 10) * kStackScale;
  // Our own frames from one entry to the script's first call, the error handler and the log line, and what an API
  // call at the deepest point adds (a widget or a printed line: 6 KiB).
  static constexpr uintptr_t kStackMarginBytes = (uintptr_t{64} << 10) * kStackScale;
  static constexpr uintptr_t kEntryStackBytes = kStateRecursionBytes + kStackMarginBytes;
  // Why such an entry of `function` is refused here, as the script's error: too many nested runs, or too little
  // stack left, in words that say which. Empty when it may go on.
  std::string NestingRefusal(const char* function) const;
  // Held while nested script code runs.
  class Nesting {
   public:
    explicit Nesting(ClientScripts& host) : host_(host) { ++host_.nesting_; }
    ~Nesting() { --host_.nesting_; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;

   private:
    ClientScripts& host_;
  };

 private:
  // Bytes of stack left below the caller; none when the system does not tell.
  static std::optional<uintptr_t> StackRoom();
  void LogStackRoomOnce();
  void DeliverEvent(bool server, const std::string& event, const std::vector<ScriptValue>& args);
  void DestroyAll();
  void PumpNativeResults();
  void TickKeys();
  void TickPageMessages();
  void DropPageMessagesOf(IWebLayer& web, const std::string& page);
  void TickTimersAndDrawing();

  IGame* game_;
  NetClient* net_;
  ScriptEnvironment environment_;
  std::vector<std::unique_ptr<Resource>> resources_;
  std::map<int, bool> keyStates_;
  std::mutex resultsMutex_;
  std::vector<NativeResult> results_;
  // Taken from the inbox when a page closed, without that page's own; the next tick delivers them first.
  std::vector<WebMessage> pageMessages_;
  uint64_t nextRun_ = 1;
  int nesting_ = 0;
  uint32_t scriptHiddenHud_ = 0;
  bool keysActive_ = false;
  bool stackRoomLogged_ = false;
};

}  // namespace qor::client
