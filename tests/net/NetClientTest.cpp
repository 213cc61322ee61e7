#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <vector>

#include "client/net/IdAllocator.h"
#include "client/net/NetClient.h"
#include "client/net/ProtocolRecords.h"
#include "client/net/TickGrid.h"
#include "client/runtime/ConnectPacer.h"
#include "tests/net/fakes/RecordingGame.h"
#include "tests/peers/game_server/GameServerCrowd.h"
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

// Frames of a steady rate with up to `jitterMs` of each frame's time taken or added at random (fixed seed).
std::vector<int64_t> FrameTimes(double fps, int64_t jitterMs, int64_t seconds) {
  std::mt19937 random(7);
  std::vector<int64_t> frames;
  const double periodNs = 1e9 / fps;
  for (int64_t i = 0;; ++i) {
    const int64_t steady = static_cast<int64_t>(static_cast<double>(i) * periodNs);
    if (steady >= seconds * 1'000'000'000) return frames;
    const int64_t jitter = jitterMs == 0 ? 0 : static_cast<int64_t>(random() % (2 * jitterMs + 1)) - jitterMs;
    frames.push_back(std::max<int64_t>(steady + jitter * 1'000'000, frames.empty() ? 0 : frames.back()));
  }
}

TEST(TickGrid, EveryFrameRateAboveTheTickRateGivesTheFullTickRate) {
  struct Case {
    double fps;
    int64_t jitterMs;
    size_t ticks;  // in 10 s of 20 Hz ticks
  } cases[] = {
      {144, 0, 200},
      {60, 0, 200},
      {60, 8, 200},
      {30, 0, 200},
      {30, 7, 200},
      {24, 0, 200},
      {21, 1, 200},
      // At or below the tick rate each frame ticks once, never twice.
      {20, 0, 200},
      {15, 0, 150},
      {10, 3, 100},
  };
  for (const Case& c : cases) {
    TickGrid grid(50'000'000);
    grid.Start(0);
    const std::vector<int64_t> frames = FrameTimes(c.fps, c.jitterMs, 10);
    size_t ticks = 0;
    for (int64_t at : frames) ticks += grid.Take(at) ? 1 : 0;
    EXPECT_EQ(ticks, c.ticks) << c.fps << " fps, jitter " << c.jitterMs << " ms";
  }
}

TEST(TickGrid, LateFramesKeepTheGridAndAStallStartsItAgain) {
  TickGrid grid(50);
  grid.Start(1000);
  struct Step {
    int64_t at;
    bool tick;
    int64_t due;  // afterwards
  } steps[] = {
      {1000, true, 1050},
      {1020, false, 1050},
      {1070, true, 1100},  // 20 late: the next is still due a period after this one was due
      {1099, false, 1100},
      {1100, true, 1150},
      {1190, true, 1200},
      {1210, true, 1250},  // 10 late, and the frame before came just in time: one tick each
      // A whole period late: the next one falls due at this very moment, which is not yet past, so the next
      // frame sends it.
      {1300, true, 1300},
      {1301, true, 1350},
      {1420, true, 1470},  // a stall: one tick, not two
      {1420, false, 1470},
      {1469, false, 1470},
      {1470, true, 1520},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(grid.Take(s.at), s.tick) << "frame at " << s.at;
    EXPECT_EQ(grid.due(), s.due) << "frame at " << s.at;
  }
}

// The crowd's states as the client reads them: a player faces the way it walks, as the client's steering
// expects of a walking player (it walks towards a point ahead along the heading).
TEST(Crowd, EachPlayerFacesTheWayItWalks) {
  test::CrowdOptions options;
  options.players = 4;
  options.around[0] = 100;
  test::Crowd crowd(options);
  const auto states = [&crowd](double t) {
    std::vector<PlayerStateData> out;
    for (const test::Crowd::Message& message : crowd.Step(t)) {
      ByteReader reader(message.bytes.data(), message.bytes.size());
      if (reader.ReadU8() != static_cast<uint8_t>(ServerMsg::PlayerStates)) continue;
      for (uint16_t n = reader.ReadU16(); n > 0 && reader.ok(); --n) {
        reader.ReadU16();
        out.push_back(ReadQuantisedPlayerState(reader));
      }
    }
    return out;
  };
  const std::vector<PlayerStateData> before = states(10);
  const std::vector<PlayerStateData> after = states(11);
  ASSERT_EQ(before.size(), 4u);
  ASSERT_EQ(after.size(), 4u);
  for (size_t i = 0; i < before.size(); ++i) {
    const float dx = after[i].position.x - before[i].position.x;
    const float dy = after[i].position.y - before[i].position.y;
    const float length = std::hypot(dx, dy);
    ASSERT_GT(length, 0.5f) << i;
    const float h = before[i].heading;
    EXPECT_GT((-std::sin(h) * dx + std::cos(h) * dy) / length, 0.95f) << "player " << i;
  }
}

struct Fixture {
  qor::test::RecordingGame game;
  qor::test::RecordingListener listener{&game.calls};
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
