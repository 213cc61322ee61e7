#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <utility>

#include "client/game/IGame.h"
#include "client/game/IWebLayer.h"
#include "client/scripts/ClientScripts.h"
#include "client/scripts/NativeAnswer.h"
#include "client/scripts/ScriptApi.h"
#include "client/scripts/ScriptValueJson.h"

namespace qor::client {

void ClientScripts::PushNativeResult(NativeResult result) {
  std::lock_guard guard(resultsMutex_);
  results_.push_back(std::move(result));
}

void ClientScripts::TickScripts(bool overlayInputOpen) {
  LogStackRoomOnce();
  PumpNativeResults();
  keysActive_ = !overlayInputOpen && environment_.foregroundIsOurs();
  TickKeys();
  TickPageMessages();
  TickTimersAndDrawing();
}

bool ClientScripts::WantsInput() {
  if (game_ != nullptr) {
    if (IWebLayer* web = game_->GetWebLayer(); web != nullptr && web->HasFocusedPage()) return true;
  }
  for (const auto& resource : resources_) {
    if (resource->uiInputEnabled) return true;
  }
  return false;
}

void ClientScripts::PumpNativeResults() {
  std::vector<NativeResult> taken;
  {
    std::lock_guard guard(resultsMutex_);
    taken.swap(results_);
  }
  for (const NativeResult& result : taken) {
    Resource* resource = FindRunning(result.resource);
    // A result asked for by an earlier run of a resource of the same name is not this run's.
    if (resource == nullptr || resource->run != result.run) continue;
    const auto found = resource->nativeCallbacks.find(result.callbackId);
    if (found == resource->nativeCallbacks.end()) continue;
    const Handler callback = found->second;
    resource->nativeCallbacks.erase(found);

    std::vector<ScriptValue> args;
    const auto appendArray = [&](const std::string& text) {
      if (auto values = ParseNativeAnswer(text)) std::move(values->begin(), values->end(), std::back_inserter(args));
    };
    if (result.textIsArgs) {
      appendArray(result.text);
    } else if (result.ok) {
      args.push_back(ScriptValue(true));
      appendArray(result.text);
    } else {
      args.push_back(ScriptValue(false));
      args.push_back(ScriptValue(result.text));
    }
    if (const auto values = ToLuaArgs(*resource, args, "natives.call")) {
      CallScriptHandlerWithArgs(*resource, callback, "natives.call", *values);
    }
  }
}

void ClientScripts::TickKeys() {
  std::set<int> codes;
  for (const auto& resource : resources_) {
    for (const auto& [code, handlers] : resource->keyDownHandlers) codes.insert(code);
    for (const auto& [code, handlers] : resource->keyUpHandlers) codes.insert(code);
  }
  IWebLayer* web = game_ != nullptr ? game_->GetWebLayer() : nullptr;
  const bool pageFocused = web != nullptr && web->HasFocusedPage();
  for (int code : codes) {
    const bool down = keysActive_ && environment_.keyDown(code);
    bool& stored = keyStates_[code];
    if (pageFocused) {
      stored = down;
      continue;
    }
    if (down == stored) continue;
    stored = down;
    for (size_t i = 0; i < resources_.size(); ++i) {
      Resource& resource = *resources_[i];
      auto& map = down ? resource.keyDownHandlers : resource.keyUpHandlers;
      const auto found = map.find(code);
      if (found == map.end()) continue;
      const std::vector<Handler> handlers = found->second;
      for (const Handler& handler : handlers) CallScriptHandler(resource, handler, down ? "keys.on" : "keys.onUp");
    }
  }
}

void ClientScripts::TickPageMessages() {
  IWebLayer* web = game_ != nullptr ? game_->GetWebLayer() : nullptr;
  if (web == nullptr) return;
  std::vector<WebMessage> messages = std::exchange(pageMessages_, {});
  for (WebMessage& message : web->TakeMessages()) messages.push_back(std::move(message));
  for (const WebMessage& message : messages) {
    Resource* resource = FindRunning(message.page);
    if (resource == nullptr) continue;
    const auto found = resource->webHandlers.find(message.event);
    if (found == resource->webHandlers.end()) continue;
    ScriptValue value;
    try {
      value = JsonToScriptValue(nlohmann::json::parse(message.json));
    } catch (const std::exception&) {
      value = ScriptValue();  // a message that does not parse arrives as nil
    }
    const std::vector<Handler> handlers = found->second;
    const auto values = ToLuaArgs(*resource, {value}, message.event.c_str());
    if (!values) continue;
    for (const Handler& handler : handlers)
      CallScriptHandlerWithValue(*resource, handler, message.event.c_str(), values->front());
  }
}

// A resource started again under the same name is a new run with a new page: what the closed page sent is not
// its business.
void ClientScripts::DropPageMessagesOf(IWebLayer& web, const std::string& page) {
  std::erase_if(pageMessages_, [&](const WebMessage& message) { return message.page == page; });
  for (WebMessage& message : web.TakeMessages()) {
    if (message.page != page) pageMessages_.push_back(std::move(message));
  }
}

void ClientScripts::TickTimersAndDrawing() {
  const int64_t now = environment_.steadyNs();
  for (size_t i = 0; i < resources_.size(); ++i) {
    Resource& resource = *resources_[i];
    std::vector<ScriptTimer> due;
    for (const ScriptTimer& timer : resource.timers) {
      if (timer.due <= now) due.push_back(timer);
    }
    if (!due.empty()) {
      std::erase_if(resource.timers, [&](const ScriptTimer& t) { return t.due <= now && t.intervalMs == 0; });
      for (ScriptTimer& timer : resource.timers) {
        if (timer.due <= now) timer.due = AddMilliseconds(now, timer.intervalMs);
      }
      for (const ScriptTimer& timer : due) CallScriptHandler(resource, timer.fn, "timer");
    }
    const std::vector<Handler> draw = resource.drawHandlers;
    for (const Handler& handler : draw) CallScriptHandler(resource, handler, "ui.onDraw");
  }
}

}  // namespace qor::client
