// A game mode's client script served by the test game server uses the whole script API against
// a streamed remote player and reports what it learnt back to the server, which checks each answer.
// The game's answers come from the recording game on another thread, the button is clicked in a
// headless Dear ImGui frame.

#include <imgui.h>

#include <thread>

#include "tests/peers/game_server/GameServerPeer.h"
#include "tests/scripts/ScriptHostFixture.h"
#include "tests/support/HeadlessImGui.h"
#include "tests/support/ReferenceSha256.h"
#include "tests/support/TempFolder.h"

namespace qor::test {
namespace {

const std::string kMode = R"(
  events.onServer("go", function()
    local target
    for _, id in ipairs(players.all()) do
      if id ~= player.id() then target = id end
    end
    local name = players.getName(target)
    local label = labels.attach(target, "hello " .. name, {color = "#00ff00"})
    local icon = blips.attach(target, {icon = 7})
    hud.setVisible("radar", false)
    camera.focusPlayer({distance = 3})
    natives.call(natives.ped(target), "GetHealth", function(ok, health)
      events.emitServer("native", ok, health)
    end)
    physics.raycast(0, 0, 10, 0, 0, -10, function(hit, x, y, z) events.emitServer("ray", hit, z) end)
    keys.on("G", function() events.emitServer("key", keys.isDown("G")) end)
    ui.onDraw(function()
      ui.window("Mode", {x = 0, y = 0, width = 300, height = 200}, function()
        if ui.button("Ready", 120) then events.emitServer("button", hud.isVisible("radar")) end
      end)
    end)
    events.emitServer("report", name, players.isStreamed(target), label.id, icon.id)
  end)
)";

namespace w = wire;

std::string Digest(const std::string& content) {
  const auto d = ReferenceSha256(content);
  return std::string(reinterpret_cast<const char*>(d.data()), d.size());
}

std::vector<uint8_t> ScriptEventFromClient(const std::string& event, const std::vector<w::Value>& values) {
  w::Bytes b;
  b.U8(64).Str("mode").Str(event);
  w::PutValues(b, values);
  return b.data;
}

TEST(ScriptApiRoad, AGameModeUsesEveryTableAndAnswersTheServer) {
  GameServerPeer server;
  w::Welcome welcome;
  welcome.id = 3;
  server.AnswerHelloWithWelcome(welcome);
  w::Bytes manifest;
  manifest.U8(8).Str("mode").U16(1).Str("client/mode.lua").U8(1);
  manifest.U32(static_cast<uint32_t>(kMode.size())).Raw(Digest(kMode));
  server.SetAfterWelcome(
      {w::BuildPlayerJoined(5, "Tommy"), w::BuildPlayerStates({{5, w::Quantised(100, 200, 10)}}), manifest.data});
  server.SetObserver([&](const ClientMessage& message) {
    if (message.id() != 85) return;
    w::Bytes file;
    file.U8(86).Str("mode").U16(0).Raw(Digest(kMode)).U32(static_cast<uint32_t>(kMode.size())).Raw(kMode);
    server.Send(file.data);
  });

  std::set<int> down;
  RecordingGame game;
  // The network client goes first at the end, as at unload: it still calls the script host then.
  struct Client {
    Client(RecordingGame& game, std::set<int>& down)
        : scripts(&game, &net,
                  {[] { return int64_t{0}; }, [] { return true; }, [&down](int key) { return down.count(key) > 0; }}),
          net(&game, "Vito") {}
    client::ClientScripts scripts;
    client::NetClient net;
  } client(game, down);
  client::ClientScripts& scripts = client.scripts;
  client::NetClient* net = &client.net;
  net->SetListener(&scripts);
  TempFolder folder;
  net->SetCacheFolder((folder.path() / "cache").wstring());
  ASSERT_TRUE(net->Connect("127.0.0.1", server.port()));

  HeadlessImGui imgui(ImVec2(1920, 1080));
  ImGuiIO& io = ImGui::GetIO();
  // One rendered frame of the client: network service, then the script tick inside the overlay frame.
  auto frame = [&] {
    net->Service();
    ImGui::NewFrame();
    scripts.TickScripts(false);
    ImGui::Render();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  };
  auto received = [&](const std::string& event) -> std::optional<std::vector<uint8_t>> {
    for (const auto& m : server.Messages()) {
      if (m.id() != 64) continue;
      w::Bytes head;
      head.U8(64).Str("mode").Str(event);
      if (m.bytes.size() >= head.data.size() && std::equal(head.data.begin(), head.data.end(), m.bytes.begin())) {
        return m.bytes;
      }
    }
    return std::nullopt;
  };
  auto until = [&](const std::function<bool()>& done) {
    for (int i = 0; i < 1500 && !done(); ++i) frame();
    return done();
  };

  ASSERT_TRUE(until([&] { return scripts.FindRunning("mode") != nullptr && game.characters.count(5) > 0; }));
  w::Bytes go;
  go.U8(9).Str("mode").Str("go");
  w::PutValues(go, {});
  ASSERT_TRUE(server.Send(go.data));
  ASSERT_TRUE(until([&] { return received("report").has_value(); }));
  EXPECT_EQ(*received("report"),
            ScriptEventFromClient("report", {w::Text("Tommy"), w::Bool(true), w::Num(1), w::Num(1)}));
  ASSERT_EQ(net->scriptLabels().count(1), 1u);
  EXPECT_EQ(net->scriptLabels().at(1).text, "hello Tommy");
  EXPECT_EQ(net->scriptLabels().at(1).attached, 5);
  EXPECT_EQ(net->scriptLabels().at(1).colour, 0x00FF00u);
  ASSERT_TRUE(until([&] { return game.blips.count(0x10001) > 0; }));  // the next blip push shows it
  EXPECT_EQ(game.blips.at(0x10001).kind, 1);
  EXPECT_EQ(game.blips.at(0x10001).target, 5);
  EXPECT_EQ(game.blips.at(0x10001).icon, 7);
  EXPECT_EQ(game.calls, (std::vector<std::string>{"hud 1", "camera (0 3 1.65) (0 0 1.6) 0.5"}));

  ASSERT_EQ(game.natives.size(), 1u);
  EXPECT_EQ(game.natives[0].target, "ped:5");
  ASSERT_EQ(game.rays.size(), 1u);
  std::thread logic([&] {
    game.natives[0].reply(true, "[72.5]");
    client::IGame::RayHit ground;
    ground.position = {0, 0, 1.5f};
    ground.normal = {0, 0, 1};
    ground.distance = 8.5f;
    game.rays[0](ground);
  });
  logic.join();
  down = {'G'};
  // Over the window's button, pressed and released.
  io.AddMousePosEvent(30, 35);
  frame();
  io.AddMouseButtonEvent(0, true);
  frame();
  io.AddMouseButtonEvent(0, false);
  ASSERT_TRUE(until([&] { return received("button").has_value() && received("ray").has_value(); }));
  EXPECT_EQ(*received("native"), ScriptEventFromClient("native", {w::Bool(true), w::Num(72.5)}));
  EXPECT_EQ(*received("ray"), ScriptEventFromClient("ray", {w::Bool(true), w::Num(1.5)}));
  EXPECT_EQ(*received("key"), ScriptEventFromClient("key", {w::Bool(true)}));
  EXPECT_EQ(*received("button"), ScriptEventFromClient("button", {w::Bool(false)}));
  EXPECT_TRUE(server.ChannelFaults().empty());

  scripts.OnStopAll();
}

}  // namespace
}  // namespace qor::test
