#include <gtest/gtest.h>

#include <map>

#include "client/runtime/ConnectPacer.h"
#include "client/runtime/IdAllocator.h"
#include "client/runtime/NetClient.h"
#include "tests/net/fakes/RecordingGame.h"
#include "tests/peers/game_server/GameServerWire.h"

namespace qor::client {
namespace {

namespace w = qor::test::wire;

TEST(IdAllocator, SkipsUsedIdsAndZeroAndGivesUpAfterOneCycle) {
  std::map<uint16_t, int> used = {{1, 0}, {2, 0}, {4, 0}};
  uint16_t next = 1;
  EXPECT_EQ(AllocateId(used, next), 3);
  EXPECT_EQ(next, 4);
  used[3] = 0;
  EXPECT_EQ(AllocateId(used, next), 5);

  next = 65535;
  used.clear();
  EXPECT_EQ(AllocateId(used, next), 65535);
  EXPECT_EQ(next, 0);
  EXPECT_EQ(AllocateId(used, next), 1);

  for (uint32_t id = 1; id <= 65535; ++id) used[static_cast<uint16_t>(id)] = 0;
  next = 77;
  EXPECT_EQ(AllocateId(used, next), 0);
}

TEST(ConnectPacer, AtMostOneAttemptPerInterval) {
  ConnectPacer pacer(5'000);
  EXPECT_TRUE(pacer.Due(100));
  EXPECT_FALSE(pacer.Due(5'099));
  EXPECT_TRUE(pacer.Due(5'100));
  EXPECT_FALSE(pacer.Due(10'000));
}

struct Fixture {
  qor::testing::RecordingGame game;
  qor::testing::RecordingListener listener{&game.calls};
  NetClient net{&game, "me"};
  Fixture() { net.SetListener(&listener); }
  void Feed(const std::vector<uint8_t>& m) { net.HandlePacket(m.data(), m.size()); }
};

TEST(NetClient, ResetRemovesWhatTheServerAndScriptsMade) {
  Fixture f;
  f.Feed(w::BuildWelcome({}));
  f.Feed(w::BuildPlayerJoined(5, "Bob"));
  f.Feed(w::BuildPlayerJoined(6, "Ann"));  // never streamed in
  f.Feed(w::BuildPlayerStates({{5, {}}}));
  f.Feed(w::Bytes().U8(14).U16(3).Str("car").Raw(std::string(57, '\0')).data);
  f.Feed(w::Bytes().U8(87).U16(4).Str("box").Raw(std::string(28, '\0')).data);
  f.Feed(w::Bytes().U8(29).U16(8).Str("label").Raw(std::string(22, '\0')).data);
  f.Feed(w::Bytes().U8(40).U16(6).Raw(std::string(12, '\0')).U8(1).U8(1).U8(0).I32(0).data);
  f.Feed(w::BuildResourceCount(2, 100));
  LabelData label;
  label.text = "mine";
  const uint16_t scriptLabel = f.net.AddScriptLabel(label);
  const uint16_t scriptBlip = f.net.AddScriptBlip(BlipData{});
  EXPECT_EQ(scriptLabel, 1);
  EXPECT_EQ(scriptBlip, 1);
  f.net.PushBlips();
  EXPECT_EQ(f.game.calls.back(), "SyncBlips 6:(0,0,0)/1/1/0/0 65537:(0,0,0)/0/0/0/0");
  f.game.calls.clear();

  f.net.Reset();
  EXPECT_EQ(f.game.calls, (std::vector<std::string>{"SyncBlips", "DespawnRemotePlayer 5", "DespawnVehicle 3",
                                                    "DespawnObject 4", "OnStopAll"}));
  EXPECT_TRUE(f.net.serverLabels().empty());
  EXPECT_TRUE(f.net.scriptLabels().empty());
  EXPECT_TRUE(f.net.remotePlayers().empty());
  EXPECT_FALSE(f.net.ownId());
  EXPECT_FALSE(f.net.LoadProgress().announced);
  EXPECT_EQ(f.net.state(), ConnectionState::Idle);
  // The script id counters keep their place.
  EXPECT_EQ(f.net.AddScriptLabel(label), 2);
}

TEST(NetClient, PlayerListsAndNameplates) {
  Fixture f;
  for (uint16_t id : {5, 0x8001, 0xE000, 0xE001, 0xFFFF}) f.Feed(w::BuildPlayerJoined(id, "n"));
  f.Feed(w::BuildPlayerStates({{0x8001, {}}, {0xE000, {}}, {0xFFFF, {}}}));
  EXPECT_EQ(f.net.GetPlayers().size(), 1u);
  std::vector<uint16_t> npcs;
  for (const auto& [id, name] : f.net.GetNpcs()) npcs.push_back(id);
  EXPECT_EQ(npcs, (std::vector<uint16_t>{0xE000}));
  std::vector<uint16_t> plates;
  f.net.ForEachNameplate([&](uint16_t id, const std::string&, float) { plates.push_back(id); });
  EXPECT_EQ(plates, (std::vector<uint16_t>{0x8001, 0xE000, 0xFFFF}));
}

TEST(NetClient, ResourcesReadyAndProgressWithoutHost) {
  Fixture f;
  EXPECT_FALSE(f.net.ResourcesReady());
  f.Feed(w::BuildResourceCount(2, 10));
  EXPECT_FALSE(f.net.ResourcesReady());
  f.net.StartResource("a", {{"main.lua", "print(1)", true}});
  EXPECT_EQ(f.net.LoadProgress().bytesShown, 10u);  // 16 counted bytes, capped at the total
  f.net.StartResource("b", {});
  EXPECT_TRUE(f.net.ResourcesReady());
  EXPECT_EQ(f.game.calls.back(), "OnResourceStart b 0");
  f.Feed(w::BuildResourceCount(0, 0));
  EXPECT_TRUE(f.net.ResourcesReady());
}

}  // namespace
}  // namespace qor::client
