#pragma once
// A script host with a settable clock and keyboard, a network client fed server messages by hand,
// a game and a page layer that record, and helpers to start resources and read their Lua globals.

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <algorithm>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <thread>

#include "client/game/IWebLayer.h"
#include "client/net/NetClient.h"
#include "client/scripts/ClientScripts.h"
#include "shared/Log.h"
#include "tests/peers/game_server/GameServerPeer.h"
#include "tests/support/NullGame.h"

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

// The game as the script API sees it: characters with positions, the local player, the camera,
// and the calls that change the game, written down as text.
class RecordingGame : public NullGame {
 public:
  struct NativeCall {
    std::string target, function;
    std::vector<ScriptValue> args;
    std::function<void(bool, std::string)> reply;
  };
  std::map<uint16_t, Vec3> characters;
  bool inWorld = false;
  PlayerStateData local;
  std::optional<CameraData> camera;
  std::vector<std::string> calls;
  std::vector<NativeCall> natives;
  std::vector<std::function<void(std::optional<RayHit>)>> rays;
  std::map<uint32_t, BlipData> blips;

  std::optional<Vec3> GetRemotePlayerPosition(uint16_t player) override {
    const auto found = characters.find(player);
    return found == characters.end() ? std::nullopt : std::optional<Vec3>(found->second);
  }
  void SpawnRemotePlayer(uint16_t player, const std::string&, const PlayerStateData& state) override {
    characters[player] = state.position;
  }
  void SyncBlips(std::map<uint32_t, BlipData> shown) override { blips = std::move(shown); }
  bool IsLocalPlayerInWorld() override { return inWorld; }
  PlayerStateData GetLocalPlayerState() override { return local; }
  bool GetCamera(CameraData& out) override {
    if (camera) out = *camera;
    return camera.has_value();
  }
  void SetScriptHudHidden(uint32_t mask) override { calls.push_back("hud " + std::to_string(mask)); }
  void SetCameraOnPlayer(const Vec3& position, const Vec3& target, float time) override {
    calls.push_back(fmt::format("camera ({:g} {:g} {:g}) ({:g} {:g} {:g}) {:g}", position.x, position.y, position.z,
                                target.x, target.y, target.z, time));
  }
  void ResetCamera() override { calls.push_back("camera reset"); }
  void CallNative(const std::string& target, const std::string& function, const std::vector<ScriptValue>& args,
                  std::function<void(bool, std::string)> reply) override {
    natives.push_back({target, function, args, std::move(reply)});
  }
  void Raycast(const Vec3&, const Vec3&, std::function<void(std::optional<RayHit>)> done) override {
    rays.push_back(std::move(done));
  }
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
    const auto lines = GetRecentLogLines();
    return static_cast<int>(
        std::count_if(lines.begin() + std::min(mark_, lines.size()), lines.end(),
                      [&](const std::string& line) { return line.find(text) != std::string::npos; }));
  }
  void MarkLog() { mark_ = GetRecentLogLines().size(); }
  // The lines logged since the mark.
  std::vector<std::string> LoggedLines() {
    const auto lines = GetRecentLogLines();
    return {lines.begin() + static_cast<std::ptrdiff_t>(std::min(mark_, lines.size())), lines.end()};
  }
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
  size_t mark_ = 0;
  int notes_ = 0;
  RecordingGame game_;
  client::NetClient net_{&game_, "Vito"};
  client::ClientScripts scripts_;
};

}  // namespace qor::test
