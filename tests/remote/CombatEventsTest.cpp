// The combat events against a small world of our own: who a hit, move or fight is put down to, and the main
// lock released before every game call.

#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <list>

#include "client/game/combat/CombatEvents.h"

namespace qor::client {
namespace {

struct Body {
  Vec3 position;
  uint32_t gameId = 0;
  bool idReads = true;
  bool busy = false;
  bool refusesFights = false;
};

class World : public ICombatEventGame {
 public:
  std::mutex mainLock;
  std::map<uint16_t, void*> characters;
  std::list<Body> bodies;
  Body local;
  bool hasLocal = true;
  std::vector<void*> fought;
  int callsUnderMainLock = 0;

  void* Add(uint16_t id, Body body) {
    void* character = &bodies.emplace_back(body);
    characters[id] = character;
    return character;
  }

  void* LocalCharacter() override {
    Check();
    return hasLocal ? &local : nullptr;
  }
  bool ReadEntityMatrix(void* entity, float m[12]) override {
    Check();
    const Vec3& p = static_cast<Body*>(entity)->position;
    const float facingNorth[12] = {1, 0, 0, p.x, 0, 1, 0, p.y, 0, 0, 1, p.z};
    std::copy(facingNorth, facingNorth + 12, m);
    return true;
  }
  // A guarded read of the character map's entries: the one access made under the main lock.
  bool ReadGameId(void* entity, uint32_t& gameId) override {
    const Body& body = *static_cast<Body*>(entity);
    gameId = body.gameId;
    return body.idReads;
  }
  bool IsCharacterBusy(void* character) override {
    Check();
    return static_cast<Body*>(character)->busy;
  }
  bool StartFistFightWithLocal(void* character) override {
    Check();
    if (static_cast<Body*>(character)->refusesFights) return false;
    fought.push_back(character);
    return true;
  }

 private:
  // Another thread must be able to take the main lock while the game is called.
  void Check() {
    const bool free = std::async(std::launch::async, [this] {
                        if (!mainLock.try_lock()) return false;
                        mainLock.unlock();
                        return true;
                      }).get();
    if (!free) ++callsUnderMainLock;
  }
};

struct CombatEventsTest : ::testing::Test {
  World world;
  CombatEvents events{world, world.mainLock, world.characters};
  void TearDown() override { EXPECT_EQ(world.callsUnderMainLock, 0); }
};

TEST_F(CombatEventsTest, DamageIsPutDownToTheLastRemotePlayerWithTheAttackersGameId) {
  world.Add(3, {{}, 77});
  world.Add(5, {{}, 77});
  world.Add(6, {{}, 88, false});  // an id that does not read matches nothing
  world.Add(8, {{}, 0});
  events.RecordLocalDamage(12.5f, 4, 77, false);
  events.RecordLocalDamage(1, 0, 88, false);
  events.RecordLocalDamage(100, 21, 0, true);  // a fall: no attacker, even beside a character whose id reads 0
  const std::vector<LocalDamageData> damage = events.TakeLocalDamage();
  ASSERT_EQ(damage.size(), 3u);
  EXPECT_EQ(damage[0].attacker, 5);
  EXPECT_EQ(damage[0].kind, 4);
  EXPECT_FLOAT_EQ(damage[0].damage, 12.5f);
  EXPECT_EQ(damage[1].attacker, 0xFFFF);
  EXPECT_EQ(damage[2].attacker, 8);
  EXPECT_TRUE(damage[2].died);
  EXPECT_TRUE(events.TakeLocalDamage().empty());
  EXPECT_EQ(events.RemotePlayerOfGameId(99), 0xFFFF);
}

TEST_F(CombatEventsTest, APickedFightIsRecordedOnlyWhenTheGameStartsItAndItsTimerIsTakenApart) {
  const struct {
    const char* what;
    bool hasLocal;
    Body target;
    bool recorded;
  } cases[] = {
      {"one in front", true, {{0, 1, 0}}, true},
      {"nobody within 2 m in front", true, {{0, 2.5f, 0}}, false},
      {"behind", true, {{0, -1, 0}}, false},
      {"busy", true, {{0, 1, 0}, 0, true, true}, false},
      {"the game refuses", true, {{0, 1, 0}, 0, true, false, true}, false},
      {"no local character", false, {{0, 1, 0}}, false},
  };
  for (const auto& c : cases) {
    World w;
    CombatEvents e{w, w.mainLock, w.characters};
    w.hasLocal = c.hasLocal;
    void* target = w.Add(4, c.target);
    e.RecordFightPicked();
    const std::vector<uint16_t> starts = e.TakeFightStarts();
    EXPECT_EQ(starts, c.recorded ? std::vector<uint16_t>{4} : std::vector<uint16_t>{}) << c.what;
    EXPECT_EQ(w.fought, c.recorded ? std::vector<void*>{target} : std::vector<void*>{}) << c.what;
    // Taking the starts leaves the timers to the tick, and the other way round.
    EXPECT_EQ(e.TakeFightTimers().size(), c.recorded ? 1u : 0u) << c.what;
    EXPECT_TRUE(e.TakeFightTimers().empty()) << c.what;
    EXPECT_EQ(w.callsUnderMainLock, 0) << c.what;
  }
}

TEST_F(CombatEventsTest, MovesAreAimedAtTheNearestAndCappedAsAreShots) {
  world.Add(2, {{0, 2.5f, 0}});
  world.Add(7, {{0, 1, 0}});
  events.RecordMeleeAction(9, NAN);
  world.hasLocal = false;
  for (int i = 0; i < 40; ++i) events.RecordMeleeAction(static_cast<uint8_t>(i), 0.5f);
  const std::vector<MeleeActionData> moves = events.TakeMeleeActions();
  ASSERT_EQ(moves.size(), kMaxQueuedMeleeActions);
  EXPECT_EQ(moves[0].action, 9);
  EXPECT_EQ(moves[0].target, 7);
  EXPECT_EQ(moves[0].value, 1.0f);     // a value that is no number
  EXPECT_EQ(moves[1].target, 0xFFFF);  // without a local character a move has no target
  EXPECT_EQ(moves.back().action, kMaxQueuedMeleeActions - 2);

  for (int i = 0; i < 70; ++i) events.RecordShot(ShotData{{float(i), 0, 0}, {}});
  const std::vector<ShotData> shots = events.TakeShots();
  ASSERT_EQ(shots.size(), kMaxQueuedShots);
  EXPECT_EQ(shots.back().from.x, kMaxQueuedShots - 1);
  events.RecordShot({});
  EXPECT_EQ(events.TakeShots().size(), 1u);

  events.RecordRemoteHit({3, 10, 4});
  ASSERT_EQ(events.TakeRemoteHits().size(), 1u);
  EXPECT_TRUE(events.TakeRemoteHits().empty());
}

}  // namespace
}  // namespace qor::client
