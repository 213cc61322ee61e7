// A game mode's client script served by the test game server uses the whole script API against a streamed
// remote player and reports what it learnt back to the server, which checks each answer. The game side is the
// client's own GameDE on the stand-in game: the native call runs in the stand-in's game Lua, the ray goes
// through its physics and the camera moves in its camera manager. Each frame is the client's: network service,
// the game's logic tick, then the overlay's ImGui frame with the script tick, the label and the script's window.

#include <imgui.h>
#include <imgui_internal.h>
#include <windows.h>

#include <string_view>
#include <thread>

#include "client/game/BridgeState.h"
#include "client/game/engine/GameBase.h"
#include "client/net/NetClient.h"
#include "client/runtime/GameWiring.h"
#include "client/runtime/overlay/Overlay.h"
#include "client/scripts/ClientScripts.h"
#include "tests/bridge/StandinFixture.h"
#include "tests/overlay/OverlayHarness.h"
#include "tests/peers/game_server/GameServerPeer.h"
#include "tests/support/HeadlessImGui.h"
#include "tests/support/ReferenceSha256.h"
#include "tests/support/TempFolder.h"

namespace qor::test {
namespace {

const std::string kMode = R"(
  local label
  events.onServer("go", function()
    local target
    for _, id in ipairs(players.all()) do
      if id ~= player.id() then target = id end
    end
    local name = players.getName(target)
    label = labels.attach(target, "hello " .. name, {color = "#00ff00"})
    local icon = blips.attach(target, {icon = 7})
    hud.setVisible("radar", false)
    camera.focusPlayer({distance = -3})
    natives.call(natives.ped(target), "GetHealth", function(ok, health)
      local _, cameraY = camera.getPosition()
      events.emitServer("native", ok, health, cameraY)
    end)
    natives.call(natives.ped(target), "Fly", function(ok, text)
      events.emitServer("noFunction", ok, string.find(text, "ped:" .. target .. " has no function Fly", 1, true) ~= nil)
    end)
    local x, y, z = players.getPosition(target)
    physics.raycast(x, y + 0.5, z + 10, x, y + 0.5, z - 10, function(hit, hx, hy, hz, nx, ny, nz, d, kind, id)
      events.emitServer("ray", hit, hz, nz, d, kind, id)
    end)
    keys.on("G", function() events.emitServer("key", keys.isDown("G")) end)
    ui.onDraw(function()
      ui.window("Mode", {x = 0, y = 0, width = 300, height = 200}, function()
        if ui.button("Ready", 120) then events.emitServer("button", hud.isVisible("radar")) end
      end)
    end)
    events.emitServer("report", name, players.isStreamed(target), label.id, icon.id)
  end)
  events.onServer("unlabel", function() label:destroy() end)
)";

namespace w = wire;
constexpr int64_t kMs = 1'000'000;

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

std::vector<uint8_t> ScriptEventFromServer(const std::string& event) {
  w::Bytes b;
  b.U8(9).Str("mode").Str(event);
  w::PutValues(b, {});
  return b.data;
}

class ScriptApiRoad : public StandinTest {};

TEST_F(ScriptApiRoad, AGameModeUsesEveryTableAndAnswersTheServer) {
  image = static_cast<uint8_t*>(
      VirtualAlloc(nullptr, standin::kImageSize, MEM_RESERVE | MEM_COMMIT, PAGE_EXECUTE_READWRITE));
  ASSERT_NE(image, nullptr);
  standin = std::make_unique<standin::StandinGame>(image);
  client::SetGameBaseForTest(standin->Base());
  game = std::make_unique<client::GameDE>();
  game->runtimeHooks = client::RuntimeHooks();
  game->Install([] {});
  standin->Boot();
  standin->StartNewGame();
  ASSERT_TRUE(TickUntilReady());

  GameServerPeer server;
  w::Welcome welcome;
  welcome.id = 3;
  server.AnswerHelloWithWelcome(welcome);
  w::Bytes manifest;
  manifest.U8(8).Str("mode").U16(1).Str("client/mode.lua").U8(1);
  manifest.U32(static_cast<uint32_t>(kMode.size())).Raw(Digest(kMode));
  // Tommy stands 10 m in front of the local player (who is at -1500, 300, 2), on the ground.
  server.SetAfterWelcome({w::BuildResourceCount(1, static_cast<uint32_t>(kMode.size())),
                          w::BuildPlayerJoined(5, "Tommy"), w::BuildPlayerStates({{5, w::Quantised(-15000, 3100, 0)}}),
                          manifest.data});
  server.SetObserver([&](const ClientMessage& message) {
    if (message.id() != 85) return;
    w::Bytes file;
    file.U8(86).Str("mode").U16(0).Raw(Digest(kMode)).U32(static_cast<uint32_t>(kMode.size())).Raw(kMode);
    server.Send(file.data);
  });

  std::set<int> down;
  std::set<int> overlayKeys;
  bool foregroundOurs = true;
  std::vector<std::string> opened;
  client::OverlayOptions overlayOptions;
  overlayOptions.steadyClock = [] { return client::SteadyNow(); };
  overlayOptions.platform = std::make_unique<HeldKeys>(&overlayKeys, &foregroundOurs, &opened);
  client::Overlay overlay(std::move(overlayOptions));
  client::NetClientOptions netOptions;
  netOptions.steadyClock = [] { return client::SteadyNow(); };
  // The network client goes first at the end, as at unload: it still calls the script host then.
  struct Client {
    Client(client::IGame& game, std::set<int>& down, client::NetClientOptions options)
        : scripts(&game, &net,
                  {[] { return client::SteadyNow(); }, [] { return true; },
                   [&down](int key) { return down.count(key) > 0; }}),
          net(&game, "Vito", nullptr, std::move(options)) {}
    client::ClientScripts scripts;
    client::NetClient net;
  } client(*game, down, netOptions);
  client::ClientScripts& scripts = client.scripts;
  client::NetClient* net = &client.net;
  net->SetListener(&scripts);
  TempFolder folder;
  net->SetCacheFolder((folder.path() / "cache").wstring());
  ASSERT_TRUE(net->Connect("127.0.0.1", server.port()));

  HeadlessImGui imgui(ImVec2(1920, 1080));
  ImGuiIO& io = ImGui::GetIO();
  int background = 0;
  // One frame of the client: the network service, the game's tick, then the overlay's frame.
  auto frame = [&] {
    net->Service();
    Ticks(1, 16 * kMs);
    imgui.Begin(0.016f);
    overlay.Draw({game.get(), net, &scripts, "127.0.0.1", server.port()});
    background = ImGui::GetBackgroundDrawList()->VtxBuffer.Size;
    imgui.End();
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

  ASSERT_TRUE(until([&] {
    return scripts.FindRunning("mode") != nullptr && game->GetRemotePlayerPosition(5).has_value() &&
           overlay.banner().alpha() == 0.0f;
  })) << (scripts.FindRunning("mode") != nullptr)
      << game->GetRemotePlayerPosition(5).has_value() << overlay.banner().alpha() << net->ResourcesReady()
      << game->IsLocalPlayerInWorld();
  ASSERT_TRUE(server.Send(ScriptEventFromServer("go")));
  ASSERT_TRUE(until([&] { return received("report").has_value(); }));
  EXPECT_EQ(*received("report"),
            ScriptEventFromClient("report", {w::Text("Tommy"), w::Bool(true), w::Num(1), w::Num(1)}));
  ASSERT_EQ(net->scriptLabels().count(1), 1u);
  EXPECT_EQ(net->scriptLabels().at(1).text, "hello Tommy");
  EXPECT_EQ(net->scriptLabels().at(1).attached, 5);
  EXPECT_EQ(net->scriptLabels().at(1).colour, 0x00FF00u);
  // The next map-icon push puts the icon on Tommy's character in the game's navigation.
  const std::vector<std::string> onTommy{"entity qor_ped_1 icon 7 style 1"};
  ASSERT_TRUE(until([&] { return standin->MapIcons() == onTommy; })) << ::testing::PrintToString(standin->MapIcons());
  ASSERT_TRUE(until([&] { return standin->LogHas("lua game.hud:RadarShow(false)"); })) << "the radar is hidden";

  // The game's answers: Tommy's character's health from the stand-in's game Lua, with the camera already
  // moved there (the camera's call was posted first); the ray down onto the ground at his feet names him.
  ASSERT_TRUE(until([&] { return received("native") && received("noFunction") && received("ray"); }));
  EXPECT_EQ(*received("native"), ScriptEventFromClient("native", {w::Bool(true), w::Num(720), w::Num(297)}));
  EXPECT_EQ(*received("noFunction"), ScriptEventFromClient("noFunction", {w::Bool(false), w::Bool(true)}));
  EXPECT_EQ(*received("ray"), ScriptEventFromClient("ray", {w::Bool(true), w::Num(0), w::Num(1), w::Num(10),
                                                            w::Text("player"), w::Num(5)}));
  EXPECT_TRUE(standin->LogHas("lua qor_ped_1:GetHealth()"));
  EXPECT_TRUE(standin->LogHas("camera locked on the player at (-150000, 29700, 365) cm"));
  EXPECT_TRUE(standin->LogHas("physics ray hits at 1000 cm"));

  // The frame: the script's window with its button, and the label over Tommy (gone with the label).
  frame();
  // The resource's window, titled "Mode" under an id of the resource's own.
  ImGuiWindow* window = nullptr;
  for (ImGuiWindow* each : ImGui::GetCurrentContext()->Windows) {
    if (std::string_view(each->Name).starts_with("Mode###")) window = each;
  }
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->WasActive);
  const int withLabel = background;
  down = {'G'};
  // Over the window's button, pressed and released.
  io.AddMousePosEvent(30, 35);
  frame();
  io.AddMouseButtonEvent(0, true);
  frame();
  io.AddMouseButtonEvent(0, false);
  ASSERT_TRUE(until([&] { return received("button").has_value() && received("key").has_value(); }));
  EXPECT_EQ(*received("key"), ScriptEventFromClient("key", {w::Bool(true)}));
  EXPECT_EQ(*received("button"), ScriptEventFromClient("button", {w::Bool(false)}));

  ASSERT_TRUE(server.Send(ScriptEventFromServer("unlabel")));
  ASSERT_TRUE(until([&] { return net->scriptLabels().empty(); }));
  frame();
  EXPECT_GT(withLabel, background) << "the label's text was drawn";
  EXPECT_GT(background, 0) << "Tommy's nameplate is still drawn";
  EXPECT_TRUE(server.ChannelFaults().empty());

  scripts.OnStopAll();
}

}  // namespace
}  // namespace qor::test
