#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "client/net/NetClient.h"
#include "shared/Log.h"
#include "tests/net/fakes/RecordingGame.h"
#include "tests/peers/game_server/GameServerWire.h"

namespace qor::client {
namespace {

using qor::test::wire::Bytes;
using Message = std::vector<uint8_t>;
namespace w = qor::test::wire;

// What HandlePacket leaves behind apart from game calls.
std::string Probe(const NetClient& net) {
  std::string text =
      fmt::format("state{} own{} role{} reject'{}'{}", static_cast<int>(net.state()),
                  net.ownId() ? int{*net.ownId()} : -1, net.trafficRole(), net.rejectionText(), net.rejected());
  const WorldSettings& world = net.world();
  text += fmt::format(" world{}/{}/{}/{}/{}/{}/{}", world.season, world.traffic, world.police, world.weather,
                      world.showNames, world.showHealthBars, world.movementLimit);
  for (const auto& [id, l] : net.serverLabels()) {
    text += fmt::format(" label{}:{}/{},{},{}/{}/{}/{}", id, l.text, l.position.x, l.position.y, l.position.z, l.colour,
                        l.drawDistance, l.attached);
  }
  for (const auto& [id, b] : net.serverBlips()) {
    text += fmt::format(" blip{}:{},{},{}/{}/{}/{}/{}", id, b.position.x, b.position.y, b.position.z, b.icon, b.style,
                        b.kind, b.target);
  }
  const ResourceProgress p = net.LoadProgress();
  text += fmt::format(" progress{}/{}/{}/{}/{}", p.announced, p.resourcesStarted, p.resourcesAnnounced, p.bytesShown,
                      p.totalBytes);
  for (const auto& [id, e] : net.remotePlayers())
    text += fmt::format(" player{}:{}/{}/{}", id, e.name, e.streamedIn, e.health);
  return text;
}

// The newest log line without its time of day.
std::string LastLogLine() { return GetRecentLogLines(1).back().substr(13); }

struct Fixture {
  qor::test::RecordingGame game;
  qor::test::RecordingListener listener{&game.calls};
  int64_t now = 1'000'000'000;
  NetClient net{&game, "me", nullptr, qor::test::ClockOptions([this] { return now; })};
  Fixture() {
    net.SetListener(&listener);
    net.SetChatSink([this](const std::string& text, uint32_t colour) {
      game.calls.push_back(fmt::format("Chat {} {:06x}", text, colour));
    });
  }
  void Feed(const Message& m) { net.HandlePacket(m.data(), m.size()); }
};

Message Join(uint16_t id, const std::string& name) { return w::BuildPlayerJoined(id, name); }
Message StateOf(uint16_t id) { return w::BuildPlayerStates({{id, w::Quantised(10, -20, 30, 64, 1)}}); }
Message WelcomeAs(uint16_t id, uint8_t season = 1) {
  w::Welcome welcome;
  welcome.id = id;
  welcome.season = season;
  return w::BuildWelcome(welcome);
}
Bytes VehicleBytes() {
  Bytes b;
  b.Vec(1, 2, 3).F32(0).F32(0).F32(0.5f).F32(1).Vec(4, 5, 6).F32(0.25f).F32(0.5f).F32(0.75f).F32(1).U8(9);
  return b;
}
std::string VehicleRaw() {
  const Bytes b = VehicleBytes();
  return std::string(b.data.begin(), b.data.end());
}
const char* kVehicleText = "(1,2,3) (0,0,0.5,1) (4,5,6) e(0.25,0.5,0.75,1) f9";

w::QuantisedState MovingState() {
  w::QuantisedState s = w::Quantised(0, 0, 0, 0, 0);
  s.vehicle = 7;
  s.seat = 2;
  s.health = 55;
  s.weapon = 4;
  s.aim = std::array<int16_t, 3>{1, 2, 3};
  return s;
}

struct Case {
  const char* name;
  std::vector<Message> setup;
  Message bytes;
  std::vector<std::string> calls;
  std::string probeHas = "";    // a piece the probe must show afterwards
  bool partial = false;         // applies what read before a failure
  std::string probeLacks = "";  // a piece the probe must no longer show
};

std::vector<Case> Cases() {
  const Message welcome = WelcomeAs(1);
  const Message join = Join(5, "Bob");
  const Message spawned = StateOf(5);
  Message streamIn = Bytes().U8(14).U16(3).Str("car").Raw(VehicleRaw()).data;
  Message objectIn = Bytes().U8(87).U16(4).Str("box").Vec(1, 2, 3).F32(0).F32(0).F32(0).F32(1).data;
  Message labelSet = Bytes().U8(29).U16(8).Str("hello").Vec(1, 2, 3).U32(0x00FF00).F32(50).U16(5).data;
  const std::string spawnText = "SpawnRemotePlayer 5 Bob (1,-2,3) h1.5707964 m1 v65535 s0 hp100 w0 a0 (0,0,0)";
  return {
      {"Welcome",
       {},
       Bytes().U8(3).U16(7).U8(7).U8(1).U8(0).Str("rain").U8(1).U8(1).U8(0).data,
       {"ApplyWorldSettings season1 traffictrue policefalse 'rain' namestrue barstrue limitfalse"},
       "state3 own7 roletrue reject''false world1/true/false/rain/true/true/false"},
      {"WelcomeWinter",
       {},
       Bytes().U8(3).U16(2).U8(2).U8(0).U8(1).Str("").U8(0).U8(0).U8(1).data,
       {"ApplyWorldSettings season2 trafficfalse policetrue '' namesfalse barsfalse limittrue"},
       "own2"},
      {"Reject", {welcome}, w::BuildReject("Server is full"), {}, "reject'Server is full'true", true},
      {"PlayerJoined", {welcome}, join, {"SetRemoteSkin 5 ''"}, "player5:Bob/false"},
      {"PlayerLeft",
       {welcome, join, spawned},
       w::BuildPlayerLeft(5),
       {"DespawnRemotePlayer 5", "OnLocalEvent playerStreamOut [5]"}},
      {"PlayerLeftNpcHasNoEvent",
       {welcome, Join(0x8001, "npc"), StateOf(0x8001)},
       w::BuildPlayerLeft(0x8001),
       {"DespawnRemotePlayer 32769"}},
      {"PlayerStates",
       {welcome, join},
       w::BuildPlayerStates({{1, {}}, {9, {}}, {5, w::Quantised(10, -20, 30, 64, 1)}}),
       {spawnText, "OnLocalEvent playerStreamIn [5,\"Bob\"]"},
       "player5:Bob/true/100",
       true},
      {"PlayerStatesUpdateAfterSpawn",
       {welcome, join, spawned},
       w::BuildPlayerStates({{5, MovingState()}}),
       {"UpdateRemotePlayer 5 (0,0,0) h0 m0 v7 s2 hp55 w4 a1 (0.1,0.2,0.3)"},
       "player5:Bob/true/55",
       true},
      {"ScriptEvent",
       {welcome},
       w::BuildScriptEvent("res", "ev",
                           {w::Num(1.5), w::Text("x"), w::Bool(true), w::Nil(), w::Table({{w::Num(1), w::Num(2)}})}),
       {"OnServerEvent res ev [1.5,\"x\",true,nil,{1=2}]"}},
      {"SetSkinOwn", {welcome}, Bytes().U8(10).U16(1).Str("m1").data, {"SetLocalSkin m1"}},
      {"SetSkinOther", {welcome}, Bytes().U8(10).U16(5).Str("m2").data, {"SetRemoteSkin 5 'm2'"}},
      {"SetPosition", {}, Bytes().U8(11).Vec(1, 2, 3).F32(0.5f).data, {"SetLocalPosition (1,2,3) 0.5"}},
      {"SetMoney", {}, Bytes().U8(12).U32(250).data, {"SetLocalMoney 250"}},
      {"UpdateWorldSettingsKeepsSeason",
       {WelcomeAs(1, 2)},
       Bytes().U8(13).U8(0).U8(1).Str("fog").U8(0).U8(1).U8(1).data,
       {"ApplyWorldSettings season2 trafficfalse policetrue 'fog' namesfalse barstrue limittrue"}},
      {"VehicleStreamIn",
       {},
       streamIn,
       {std::string("SpawnVehicle 3 car ") + kVehicleText, "OnLocalEvent vehicleStreamIn [3,\"car\"]"}},
      {"VehicleStreamInKnownIgnored", {streamIn}, streamIn, {}},
      {"VehicleStreamOut",
       {streamIn},
       Bytes().U8(15).U16(3).data,
       {"DespawnVehicle 3", "OnLocalEvent vehicleStreamOut [3]"}},
      {"VehicleStreamOutUnknown", {}, Bytes().U8(15).U16(3).data, {}},
      {"VehicleState",
       {streamIn},
       Bytes().U8(16).U16(3).Raw(VehicleRaw()).data,
       {std::string("UpdateVehicle 3 ") + kVehicleText}},
      {"PlayersStreamOut",
       {welcome, join, spawned},
       w::BuildPlayersStreamOut({5, 6}),
       {"DespawnRemotePlayer 5", "OnLocalEvent playerStreamOut [5]"},
       "player5:Bob/false",
       true},
      {"SetHealth", {}, Bytes().U8(18).F32(50).data, {"SetLocalHealth 50"}},
      {"Kill", {}, Bytes().U8(19).data, {"KillLocalPlayer"}},
      {"Respawn",
       {},
       Bytes().U8(20).Vec(1, 2, 3).F32(1).F32(80).data,
       {"RespawnLocalPlayer (1,2,3) 1 80", "OnLocalEvent respawn []"}},
      {"DamageRulesBoth", {}, Bytes().U8(21).U8(3).data, {"SetDamageRules true false"}},
      {"DamageRulesNone", {}, Bytes().U8(21).U8(0).data, {"SetDamageRules false true"}},
      {"Chat", {}, w::BuildChat("hi there", 0xFF8000), {"Chat hi there ff8000"}},
      {"GiveWeapon", {}, Bytes().U8(23).U8(12).U16(50).data, {"GiveLocalWeapon 12 50"}},
      {"RemoveWeapon", {}, Bytes().U8(24).U8(255).data, {"RemoveLocalWeapon 255"}},
      {"SelectWeapon", {}, Bytes().U8(25).U8(3).data, {"SetLocalWeaponInHand 3"}},
      {"SetOption", {}, Bytes().U8(26).U8(6).U32(7).data, {"SetLocalOption 6 7"}},
      {"PutInVehicleAnimated", {}, Bytes().U8(27).U16(3).U8(1).U8(0).data, {"PutLocalInVehicle 3 1 true"}},
      {"PutInVehicleAtOnce", {}, Bytes().U8(27).U16(3).U8(0).U8(2).data, {"PutLocalInVehicle 3 0 false"}},
      {"PlayAnimationOwn", {welcome}, Bytes().U8(28).U16(1).Str("wave").U8(1).data, {"PlayLocalAnimation wave true"}},
      {"PlayAnimationOther",
       {welcome},
       Bytes().U8(28).U16(5).Str("sit").U8(0).data,
       {"PlayRemoteAnimation 5 sit false"}},
      {"LabelSet", {}, labelSet, {}, "label8:hello/1,2,3/65280/50/5"},
      {"LabelRemove", {labelSet}, Bytes().U8(30).U16(8).data, {}, "", false, "label8:"},
      {"SetWalkStyleOwn", {welcome}, Bytes().U8(31).U16(1).Str("drunk").data, {"SetLocalWalkStyle drunk"}},
      {"SetWalkStyleOther", {welcome}, Bytes().U8(31).U16(5).Str("cool").data, {"SetRemoteWalkStyle 5 cool"}},
      {"SetControlStyle", {}, Bytes().U8(32).Str("classic").data, {"SetLocalControlStyle classic"}},
      {"ResourceCount", {}, w::BuildResourceCount(3, 4096), {}, "progresstrue/0/3/0/4096"},
      {"FightStart", {}, Bytes().U8(34).U16(5).data, {"StartRemoteMelee 5", "OnLocalEvent fightStart [5,false]"}},
      {"EntityNativeVehicle",
       {welcome},
       Bytes().U8(35).U8(0).U32(3).Str("k").Str("f").U8(1).U8(3).F64(2).data,
       {"SetEntityNative vehicle:3 k f [2]"}},
      {"EntityNativeOwn",
       {welcome},
       Bytes().U8(35).U8(1).U32(1).Str("k").Str("f").U8(0).data,
       {"SetEntityNative player k f []"}},
      {"EntityNativePed",
       {welcome},
       Bytes().U8(35).U8(7).U32(9).Str("k'); os.exit()--").Str("f").U8(0).data,
       {"SetEntityNative ped:9 k'); os.exit()-- f []"}},
      {"ServerClock", {}, Bytes().U8(36).U64(123456789012ull).data, {"SetServerClock 123456789012"}},
      {"TrafficRole", {}, Bytes().U8(37).U8(0).data, {"SetTrafficRole false"}, "rolefalse"},
      {"MeleeActionOnMe",
       {welcome},
       Bytes().U8(38).U16(5).U8(2).F32(0.5f).U16(1).data,
       {"PlayRemoteMeleeAction 5 2 0.5 65536"}},
      {"MeleeActionOnServerCharacterFFFE",
       {welcome},
       Bytes().U8(38).U16(5).U8(2).F32(0.5f).U16(0xFFFE).data,
       {"PlayRemoteMeleeAction 5 2 0.5 65534"}},
      {"MeleeActionByMe", {welcome}, Bytes().U8(38).U16(1).U8(2).F32(0.5f).U16(5).data, {}},
      {"BlipSet", {}, Bytes().U8(40).U16(6).Vec(1, 2, 3).U8(4).U8(5).U8(1).I32(-7).data, {}, "blip6:1,2,3/4/5/1/-7"},
      {"BlipSetBadKind", {}, Bytes().U8(40).U16(6).Vec(1, 2, 3).U8(4).U8(5).U8(3).I32(-7).data, {}, "", false, "blip6"},
      {"BlipRemove",
       {Bytes().U8(40).U16(6).Vec(1, 2, 3).U8(4).U8(5).U8(1).I32(-7).data},
       Bytes().U8(41).U16(6).data,
       {},
       "",
       false,
       "blip6:"},
      {"Shot", {welcome}, Bytes().U8(42).U16(5).Vec(1, 2, 3).Vec(4, 5, 6).data, {"PlayRemoteShot 5 (1,2,3) (4,5,6)"}},
      {"ShotOwn", {welcome}, Bytes().U8(42).U16(1).Vec(1, 2, 3).Vec(4, 5, 6).data, {}},
      {"ResourceStop", {}, Bytes().U8(76).Str("res").data, {"OnResourceStop res"}},
      {"AdoptTrafficCar", {}, Bytes().U8(78).U32(77).U16(3).data, {"AdoptTrafficCar 77 3"}},
      {"DropTrafficCar", {}, Bytes().U8(79).U32(77).data, {"DropTrafficCar 77"}},
      {"ObjectSpawn", {}, objectIn, {"SpawnObject 4 box (1,2,3) (0,0,0,1)"}},
      {"ObjectSpawnKnownIgnored", {objectIn}, objectIn, {}},
      {"ObjectDespawn", {objectIn}, Bytes().U8(88).U16(4).data, {"DespawnObject 4"}},
      {"ObjectMove",
       {objectIn},
       Bytes().U8(89).U16(4).Vec(4, 5, 6).F32(0).F32(1).F32(0).F32(0).data,
       {"MoveObject 4 (4,5,6) (0,1,0,0)"}},
      {"ObjectMoveUnknown", {}, Bytes().U8(89).U16(4).Vec(4, 5, 6).F32(0).F32(1).F32(0).F32(0).data, {}},
  };
}

TEST(HandlePacket, EveryServerMessageAndOneByteShort) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    {
      Fixture f;
      for (const Message& m : c.setup) f.Feed(m);
      f.game.calls.clear();
      f.Feed(c.bytes);
      EXPECT_EQ(f.game.calls, c.calls);
      EXPECT_NE(Probe(f.net).find(c.probeHas), std::string::npos) << Probe(f.net);
      if (!c.probeLacks.empty()) {
        EXPECT_EQ(Probe(f.net).find(c.probeLacks), std::string::npos) << Probe(f.net);
      }
    }
    if (c.partial || c.bytes.size() < 2) continue;
    Fixture f;
    for (const Message& m : c.setup) f.Feed(m);
    f.game.calls.clear();
    const std::string before = Probe(f.net);
    const Message cut(c.bytes.begin(), c.bytes.end() - 1);
    f.Feed(cut);
    EXPECT_TRUE(f.game.calls.empty()) << f.game.calls.front();
    EXPECT_EQ(Probe(f.net), before);
  }
}

TEST(HandlePacket, OverLongStringsHaveNoEffect) {
  const std::vector<std::pair<const char*, Message>> cases = {
      {"name", Join(5, std::string(25, 'n'))},
      {"skin", Bytes().U8(10).U16(5).Str(std::string(33, 'm')).data},
      {"weather", Bytes().U8(13).U8(0).U8(1).Str(std::string(65, 'w')).U8(0).U8(1).U8(1).data},
      {"chat", w::BuildChat(std::string(513, 'c'), 1)},
      {"label", Bytes().U8(29).U16(8).Str(std::string(257, 'l')).Vec(1, 2, 3).U32(0).F32(50).U16(5).data},
      {"event", w::BuildScriptEvent("res", std::string(129, 'e'), {})},
      {"wire string", w::BuildScriptEvent("res", "ev", {w::Text(std::string(16385, 's'))})},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    Fixture f;
    const std::string before = Probe(f.net);
    f.Feed(bytes);
    EXPECT_TRUE(f.game.calls.empty());
    EXPECT_EQ(Probe(f.net), before);
  }
}

TEST(HandlePacket, RejectWithUnreadableReasonStillCountsAsRefused) {
  Fixture f;
  f.Feed(w::BuildReject(std::string(300, 'r')));
  EXPECT_TRUE(f.net.rejected());
  EXPECT_EQ(f.net.rejectionText(), "");
  EXPECT_EQ(LastLogLine(), "[client] server rejected us: ");
  f.Feed(WelcomeAs(1));
  EXPECT_FALSE(f.net.rejected());
}

TEST(HandlePacket, PartialListsKeepEntriesBeforeTheBadOne) {
  Fixture f;
  f.Feed(WelcomeAs(1));
  for (uint16_t id : {5, 6, 7}) f.Feed(Join(id, fmt::format("p{}", id)));
  f.game.calls.clear();
  Message states = w::BuildPlayerStates({{5, {}}, {6, {}}, {7, {}}});
  // Cut the second entry short: 2 bytes header + 1 id + (2 + 10) per entry.
  states.resize(3 + 12 + 5);
  f.Feed(states);
  ASSERT_EQ(f.game.calls.size(), 2u);
  EXPECT_EQ(f.game.calls[0].rfind("SpawnRemotePlayer 5 ", 0), 0u);

  f.Feed(w::BuildPlayerStates({{6, {}}}));
  f.game.calls.clear();
  Message out = w::BuildPlayersStreamOut({5, 6, 7});
  out.resize(out.size() - 1);
  f.Feed(out);
  EXPECT_EQ(f.game.calls, (std::vector<std::string>{"DespawnRemotePlayer 5", "OnLocalEvent playerStreamOut [5]",
                                                    "DespawnRemotePlayer 6", "OnLocalEvent playerStreamOut [6]"}));
}

TEST(HandlePacket, UnknownIdsAreLogged) {
  for (const Message& m : {Message{}, Message{43}, Message{77, 1, 2}, Message{90}, Message{255}}) {
    Fixture f;
    f.Feed(m);
    EXPECT_TRUE(f.game.calls.empty());
    EXPECT_EQ(LastLogLine(), fmt::format("[client] unknown packet {}", m.empty() ? 0 : m[0]));
  }
}

TEST(HandlePacket, StateBeforeJoinIsSkippedAndSpawnsAfterIt) {
  Fixture f;
  f.Feed(StateOf(5));
  EXPECT_TRUE(f.game.calls.empty());
  f.Feed(Join(5, "Bob"));
  f.Feed(StateOf(5));
  EXPECT_EQ(f.game.calls.back(), "OnLocalEvent playerStreamIn [5,\"Bob\"]");
  EXPECT_EQ(f.net.GetPlayers(), (std::map<uint16_t, std::string>{{5, "Bob"}}));
}

Message Presence(const std::string& app, const std::string& largeImage,
                 const std::vector<std::pair<std::string, std::string>>& buttons, uint8_t count) {
  Bytes b;
  b.U8(39).Str(app).Str("details").Str("state").Str(largeImage).Str("lt").Str("si").Str("st").U8(count);
  for (const auto& [label, url] : buttons) b.Str(label).Str(url);
  return b.data;
}

TEST(HandlePacket, Presence) {
  std::vector<std::string> lines;
  qor::test::RecordingGame game;
  qor::test::RecordingPresence presence(&lines);
  int64_t unix = 1700000000;
  NetClientOptions options;
  options.unixClock = [&] { return unix; };
  options.webDomain = "site.test";
  NetClient net(&game, "me", &presence, options);
  auto feed = [&](const Message& m) { net.HandlePacket(m.data(), m.size()); };

  // Three buttons named: two read, the rest of the bytes ignored; no site button added with two.
  feed(Presence("app", "", {{"a", "https://a.test"}, {"b", "https://b.test"}, {"c", "https://c.test"}}, 3));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0],
            "SetActivity app 'details' 'state' logo lt si st start1700000000 [a|https://a.test] [b|https://b.test]");
  // One button: the site's is appended; the start stays for the connection.
  unix += 100;
  feed(Presence("app", "big", {{"a", "https://a.test"}}, 1));
  EXPECT_EQ(lines[1],
            "SetActivity app 'details' 'state' big lt si st start1700000000 [a|https://a.test] "
            "[site.test|https://site.test/]");
  // A button that already links the site: nothing appended.
  feed(Presence("app", "big", {{"home", "https://site.test/x"}}, 1));
  EXPECT_EQ(presence.last.buttons.size(), 1u);
  feed(Presence("", "big", {}, 0));
  EXPECT_EQ(lines.back(), "ClearActivity");
  // A cut message changes nothing.
  const size_t seen = lines.size();
  Message cut = Presence("app", "big", {{"a", "https://a.test"}}, 1);
  cut.pop_back();
  feed(cut);
  EXPECT_EQ(lines.size(), seen);
  // Reset clears the activity and the start.
  net.Reset();
  EXPECT_EQ(lines.back(), "ClearActivity");
  feed(Presence("app", "", {}, 0));
  EXPECT_NE(lines.back().find("start1700000100"), std::string::npos);
}

}  // namespace
}  // namespace qor::client
