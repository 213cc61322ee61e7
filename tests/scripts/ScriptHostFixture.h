#pragma once
// A script host with a settable clock and keyboard, a network client fed server messages by hand,
// a recording game and page layer, and helpers to start resources and read their Lua globals.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <set>
#include <thread>

#include "client/game/IWebLayer.h"
#include "client/net/NetClient.h"
#include "client/scripts/ClientScripts.h"
#include "shared/Log.h"
#include "tests/net/fakes/RecordingGame.h"
#include "tests/peers/game_server/GameServerPeer.h"

namespace qor::test {

class RecordingWebLayer : public client::IWebLayer {
 public:
  std::vector<std::string> calls;
  std::vector<client::WebMessage> inbox;
  bool focused = false;

  void Open(const std::string& page, std::shared_ptr<const client::WebFileMap> files,
            const std::string& path) override {
    calls.push_back("open " + page + " " + path + " " + std::to_string(files ? files->size() : 0));
  }
  void Close(const std::string& page) override { calls.push_back("close " + page); }
  void Show(const std::string& page, bool visible) override {
    calls.push_back("show " + page + (visible ? " 1" : " 0"));
  }
  void Focus(const std::string& page, bool on) override { calls.push_back("focus " + page + (on ? " 1" : " 0")); }
  bool HasFocusedPage() override { return focused; }
  void Emit(const std::string& page, const std::string& event, const std::string& json) override {
    calls.push_back("emit " + page + " " + event + " " + json);
  }
  std::vector<client::WebMessage> TakeMessages() override { return std::exchange(inbox, {}); }
  void CloseAll() override { calls.push_back("close all"); }
};

class ScriptHostTest : public testing::Test {
 protected:
  ScriptHostTest()
      : scripts_(&game_, &net_,
                 {[this] { return now_; }, [this] { return foreground_; },
                  [this](int key) { return down_.count(key) > 0; }}) {}
  // The network client outlives the script host: it must not call it once it is gone.
  ~ScriptHostTest() override { net_.SetListener(nullptr); }

  void Start(const std::string& name, const std::string& script) {
    scripts_.OnResourceStart(name, {{"main.lua", script, true}});
  }
  // tostring of a Lua expression in the resource's state.
  std::string Eval(const std::string& name, const std::string& expression) {
    client::ClientScripts::Resource* resource = scripts_.FindRunning(name);
    if (resource == nullptr) return "<no resource>";
    lua_State* L = resource->lua;
    if (luaL_dostring(L, ("return tostring(" + expression + ")").c_str()) != LUA_OK) {
      std::string error = lua_tostring(L, -1);
      lua_pop(L, 1);
      return "<error " + error + ">";
    }
    std::string value = lua_tostring(L, -1);
    lua_pop(L, 1);
    return value;
  }
  // How many of the lines logged since the mark carry this text.
  int Logged(const std::string& text) {
    const auto lines = LoggedLines();
    return static_cast<int>(std::count_if(
        lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; }));
  }
  // Counts the lines of the run, which go on past the ring's size.
  void MarkLog() { mark_ = GetLogLinesSince(~uint64_t{0}).total; }
  // The lines logged since the mark (the ring's last ones when more went since).
  std::vector<std::string> LoggedLines() { return GetLogLinesSince(mark_).lines; }
  // A global `note()` in the resource's state that counts its calls here, outside the script API.
  void AddNote(const std::string& name) {
    lua_State* L = scripts_.FindRunning(name)->lua;
    lua_pushlightuserdata(L, &notes_);
    lua_pushcclosure(
        L,
        [](lua_State* state) {
          ++*static_cast<int*>(lua_touserdata(state, lua_upvalueindex(1)));
          return 0;
        },
        1);
    lua_setglobal(L, "note");
  }
  void Advance(int64_t ms) { now_ += ms * 1'000'000; }
  // Joins the server with the fixture's network client, which then drives the script host.
  bool Join(GameServerPeer& server) {
    net_.SetListener(&scripts_);
    return net_.Connect("127.0.0.1", server.port()) &&
           ServiceUntil([&] { return net_.state() == client::ConnectionState::Joined; });
  }
  // Services the network client until `done`, for at most about ten seconds.
  bool ServiceUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 5000 && !done(); ++i) {
      net_.Service();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  }

  int64_t now_ = 1'000'000'000;
  bool foreground_ = true;
  std::set<int> down_;
  uint64_t mark_ = 0;
  int notes_ = 0;
  RecordingGame game_;
  client::NetClient net_{&game_, "Vito"};
  client::ClientScripts scripts_;
};

}  // namespace qor::test
