// Entity natives against a small world of our own: which creation of an entity the calls last ran on, the
// pass interval, and the sets that go with their target.

#include <gtest/gtest.h>

#include <algorithm>

#include "shared/Log.h"

#include "client/game/natives/EntityNatives.h"

namespace qor::client {
namespace {

constexpr int64_t kMs = 1'000'000;

class World : public IEntityNativeWorld {
 public:
  std::map<uint16_t, TargetEntity> players;
  std::map<uint16_t, TargetEntity> cars;
  std::vector<std::string> calls;  // "target function"
  std::string failing;             // a function that answers with an error

  void* LocalCharacter() override { return nullptr; }
  uint32_t LocalCharacterGameId() override { return 0; }
  std::optional<TargetEntity> RemoteCharacter(uint16_t player) override {
    const auto found = players.find(player);
    return found != players.end() ? std::optional(found->second) : std::nullopt;
  }
  std::optional<TargetEntity> SyncedCar(uint16_t vehicle) override {
    const auto found = cars.find(vehicle);
    return found != cars.end() ? std::optional(found->second) : std::nullopt;
  }
  void CallNative(const std::string& target, const std::string& function, const std::vector<ScriptValue>&,
                  std::function<void(bool, std::string)> reply) override {
    calls.push_back(target + " " + function);
    reply(function != failing, function == failing ? "boom" : "[]");
  }
  std::vector<std::string> Take() { return std::exchange(calls, {}); }
};

using Calls = std::vector<std::string>;

TEST(EntityNatives, CallsFollowEachCreationOfTheirTargetsEntity) {
  World world;
  EntityNatives natives(world, 200 * kMs);
  int character = 0;
  int64_t now = 1000 * kMs;

  // A record without a character keeps its calls waiting.
  world.players[2] = TargetEntity{nullptr, 0};
  natives.Set("ped:2", "look", EntityCall{"GetPos", {}});
  natives.Set("ped:2", "", EntityCall{"Wave", {}});
  natives.Reapply(now);
  EXPECT_EQ(world.Take(), Calls{});

  // The character is made: nothing before the pass interval is over, then the keyed and the waiting call.
  world.players[2] = TargetEntity{&character, 1};
  natives.Reapply(now += 199 * kMs);
  EXPECT_EQ(world.Take(), Calls{});
  natives.Reapply(now += 1 * kMs);
  EXPECT_EQ(world.Take(), (Calls{"ped:2 GetPos", "ped:2 Wave"}));
  natives.Reapply(now += 200 * kMs);
  EXPECT_EQ(world.Take(), Calls{}) << "the same creation has its calls";

  // On the same entity new calls run at once, and a failing one is logged.
  world.failing = "Fly";
  natives.Set("ped:2", "fly", EntityCall{"Fly", {}});
  natives.Set("ped:2", "", EntityCall{"Nod", {}});
  EXPECT_EQ(world.Take(), (Calls{"ped:2 Fly", "ped:2 Nod"}));
  const std::vector<std::string> lines = GetRecentLogLines(5);
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
    return l.find("[client] native Fly on ped:2: boom") != std::string::npos;
  }));

  // A new character at the freed one's address is a new creation: the keyed calls run again, in key order.
  world.players[2] = TargetEntity{&character, 2};
  natives.Reapply(now += 200 * kMs);
  EXPECT_EQ(world.Take(), (Calls{"ped:2 Fly", "ped:2 GetPos"}));
  // ...and so they do once the entity is forgotten.
  natives.ForgetEntity("ped:2");
  natives.Reapply(now += 200 * kMs);
  EXPECT_EQ(world.Take(), (Calls{"ped:2 Fly", "ped:2 GetPos"}));

  // The player and a vehicle that never came leave: their calls are gone for whoever takes the id next.
  natives.Set("vehicle:7", "lock", EntityCall{"Lock", {}});
  world.players.erase(2);
  natives.Reapply(now += 200 * kMs);
  world.players[2] = TargetEntity{&character, 3};
  world.cars[7] = TargetEntity{&character, 1};
  natives.Reapply(now += 200 * kMs);
  EXPECT_EQ(world.Take(), Calls{});
  EXPECT_EQ(natives.CreationOf("ped:2"), 3u);
  EXPECT_EQ(natives.Resolve("vehicle:7"), &character);
  EXPECT_EQ(natives.Resolve("game.hud"), nullptr);
}

// Calls on a target that can never name an entity are not kept, however often a server sends them; each such
// target is logged once. The entity targets keep theirs.
TEST(EntityNatives, TargetsThatNameNoEntityKeepNothing) {
  World world;
  EntityNatives natives(world, 200 * kMs);
  const uint64_t start = GetLogLinesSince(~uint64_t{0}).total;
  const std::vector<std::string> never = {"game.hud", "ai.police", "game.hud.x", "hud", "", "Player", "ped"};
  for (int join = 0; join < 50; ++join) {
    for (const std::string& target : never) {
      natives.Set(target, "key" + std::to_string(join), EntityCall{"Show", {}});
      natives.Set(target, "", EntityCall{"Once", {}});
    }
  }
  natives.Reapply(1000 * kMs);
  EXPECT_EQ(world.Take(), Calls{});
  EXPECT_EQ(natives.targetCount(), 0u);
  const std::vector<std::string> lines = GetLogLinesSince(start).lines;
  for (const std::string& target : never) {
    const std::string line = "[client] entity natives on " + target + " are dropped: that target names no entity";
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.substr(13) == line; }), 1)
        << target;
  }

  natives.Set("player", "k", EntityCall{"Show", {}});
  natives.Set("ped:3", "", EntityCall{"Wave", {}});
  natives.Set("vehicle:", "k", EntityCall{"Lock", {}});
  EXPECT_EQ(natives.targetCount(), 3u);
}

}  // namespace
}  // namespace qor::client
