// Remote characters against a small world of our own: creation, re-creation, removal, fallback looks, steering.

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <set>

#include "shared/Log.h"

#include "client/game/remote/RemoteActions.h"
#include "client/game/remote/RemotePlayerRules.h"
#include "client/game/remote/RemotePlayers.h"

namespace qor::client {
namespace {

constexpr int64_t kS = 1'000'000'000;
constexpr int64_t kMs = 1'000'000;

struct Character {
  Vec3 position;
  Vec3 direction{0, 1, 0};
  std::string name;
  void* model = nullptr;
  bool alive = true;
  void* command = nullptr;
  int commandKind = -1;
  bool busy = false;
};

// Characters with world matrices, commands that report whether they still run, and a model manager that
// refuses the models it is told to.
class World : public IRemoteCharacterGame {
 public:
  std::mutex* mainLock = nullptr;
  std::map<uint16_t, void*>* published = nullptr;
  std::list<Character> characters;
  std::set<std::string> refusedPaths;
  std::set<std::string> refusedNames;
  Character local;
  bool hasLocal = true;
  bool commandsActive = true;
  std::vector<std::string> calls;
  int dangling = 0;  // characters destroyed while still published
  int commandsMade = 0;
  int commandsReleased = 0;
  std::list<std::string> wrappers;    // every wrapper handed out; the world owns them
  std::vector<std::string> released;  // paths of the wrappers given back
  long room = 1000;                   // characters the game can hold at once
  bool noModelObject = false;         // the game makes the entity, then has no model object for it
  int creations = 0;                  // creation attempts

  Character* Find(void* p) { return static_cast<Character*>(p); }

  void* RequestModel(const std::string& path) override {
    if (refusedPaths.count(path) != 0) return nullptr;
    return &wrappers.emplace_back(path);
  }
  void* ModelOfWrapper(void* wrapper) override { return wrapper; }
  void ReleaseModelWrapper(void* wrapper) override { released.push_back(*static_cast<std::string*>(wrapper)); }
  void* NewMoveCommand() override { return ++commandsMade, reinterpret_cast<void*>(uintptr_t{0x10}); }
  void* NewStandCommand() override { return ++commandsMade, reinterpret_cast<void*>(uintptr_t{0x20}); }
  void ReleaseGameObject(void*) override { ++commandsReleased; }
  void* CreateRemoteHuman(const PlayerStateData& at, void* model, SpawnTrace& trace) override {
    ++creations;
    if (std::count_if(characters.begin(), characters.end(), [](const Character& c) { return c.alive; }) >= room) {
      trace.failure = "[spawn] CreateEntity failed";
      return nullptr;
    }
    if (noModelObject) {
      trace.lines.push_back("[spawn] created 0x" + std::to_string(creations));
      trace.failure = "[spawn] AllocateModel failed";
      return nullptr;
    }
    trace.lines.push_back("[spawn] made");
    characters.push_back(Character{at.position, {0, 1, 0}, "", model});
    return &characters.back();
  }
  bool SetEntityName(void* character, const std::string& name) override {
    if (refusedNames.count(name) != 0) return false;
    Find(character)->name = name;
    return true;
  }
  void RemoveCharacter(void* character) override {
    {
      std::lock_guard guard(*mainLock);
      for (const auto& [id, c] : *published) dangling += c == character;
    }
    Find(character)->alive = false;
    calls.push_back("remove " + Find(character)->name);
  }
  bool ReadEntityMatrix(void* entity, float m[12]) override {
    const Character* c = entity == &local ? &local : Find(entity);
    const float values[12] = {1, 0, 0, c->position.x, 0, 1, 0, c->position.y, 0, 0, 1, c->position.z};
    std::copy(values, values + 12, m);
    return true;
  }
  void* LocalCharacter() override { return hasLocal ? &local : nullptr; }
  void* LocalCharacterModel() override { return hasLocal ? &local : nullptr; }
  void ReleaseHandle(GameHandle& handle) override { handle = GameHandle{}; }
  std::map<uint16_t, Character*> cars;
  bool ActivateCharacter(void* c) override {
    Find(c)->alive = true;
    calls.push_back("show");
    return true;
  }
  bool DeactivateCharacter(void* c) override {
    Find(c)->alive = false;
    calls.push_back("hide");
    return true;
  }
  void* CarOfVehicle(uint16_t vehicle) override { return cars.count(vehicle) != 0 ? cars[vehicle] : nullptr; }
  // A car made again under its id counts up.
  std::map<uint16_t, uint32_t> carsMade;
  uint32_t CarMadeOf(uint16_t vehicle) override { return cars.count(vehicle) != 0 ? 1 + carsMade[vehicle] : 0; }
  bool IsSyncedCar(void* car) override {
    for (const auto& [id, c] : cars)
      if (c == car) return true;
    return false;
  }
  std::map<std::pair<void*, uint8_t>, void*> seatHolders;
  void* SeatHolder(void* car, uint8_t seat) override {
    auto found = seatHolders.find({car, seat});
    return found != seatHolders.end() ? found->second : nullptr;
  }
  bool CarCommand(void*, void*, uint8_t seat, bool enter, bool atOnce) override {
    calls.push_back(std::string(enter ? "enter" : "leave") + " seat " + std::to_string(seat) +
                    (atOnce ? " at once" : ""));
    return true;
  }
  std::map<void*, void*> seatedIn;
  void* CarOfCharacter(void* c) override { return seatedIn.count(c) != 0 ? seatedIn[c] : nullptr; }
  bool IsCharacterBusy(void* c) override { return Find(c)->busy; }
  bool SetPosition(void* c, const Vec3& p) override {
    Find(c)->position = p;
    calls.push_back("place");
    return true;
  }
  bool SetDirection(void* c, const Vec3& d) override {
    Find(c)->direction = d;
    return true;
  }
  bool SetAimTarget(void*, bool on, const Vec3&) override {
    calls.push_back(on ? "aim on" : "aim off");
    return true;
  }
  bool ClearCharacterActions(void*) override { return true; }
  bool GiveCharacterCommand(void* c, int kind, void* command) override {
    Find(c)->command = command;
    Find(c)->commandKind = kind;
    calls.push_back(kind == 1 ? "give move" : "give stand");
    return true;
  }
  bool IsCommandActive(void*) override { return commandsActive; }
  void SetMoveCommandTarget(void*, float, float, uint8_t speed) override {
    calls.push_back("move speed " + std::to_string(speed));
  }
  void SetMoveCommandTargetAndAim(void*, float, float, float, float, uint8_t) override { calls.push_back("move aim"); }
  void SetStandCommandDirection(void*, const Vec3&) override { calls.push_back("stand"); }
  // The game's walk styles: each known style has an id; a character may change its own index meanwhile.
  std::map<std::string, int32_t> styleIds{{"default", 0}, {"drunk", 7}, {"sexy", 9}};
  std::map<void*, int32_t> styleIndex;
  int32_t SetWalkStyle(void* c, const std::string& style) override {
    calls.push_back("walk style " + style);
    auto found = styleIds.find(style);
    if (found == styleIds.end()) return -1;
    return styleIndex[c] = found->second;
  }
  int32_t GetWalkStyleIndex(void* c) override { return styleIndex.count(c) != 0 ? styleIndex[c] : -1; }

  // Remote actions (their own tests run on the stand-in game): animations are noted and play on; nothing fires
  // here; weapons go in hand.
  std::vector<std::string> played;
  bool PlayAnimation(void*, const std::string& animation, bool, GameHandle&) override {
    played.push_back(animation);
    return true;
  }
  bool StopAnimation(void*) override { return true; }
  bool IsAnimationDone(void*) override { return false; }
  bool GiveWeapon(const std::string&, uint8_t, std::string&) override { return true; }
  bool SelectWeaponInHand(void*, uint8_t) override { return true; }
  uint32_t LocalPlayerGameId() override { return 0; }
  uint32_t GameIdOf(void*) override { return 0; }
  bool StartFistFight(void*, uint32_t) override { return false; }
  bool PlayFistFightMove(void*, uint8_t, float) override { return false; }
  bool FireWeapon(void*, const Vec3&, const Vec3&) override { return false; }
};

struct Fixture {
  World world;
  std::mutex mainLock;
  std::map<uint16_t, void*> published;
  RemotePlayers players{world, mainLock, published};
  int64_t now = 100 * kS;
  Fixture() {
    world.mainLock = &mainLock;
    world.published = &published;
  }
  ~Fixture() {
    for (uint16_t id : Ids()) players.OnRemove(id);
  }
  std::vector<uint16_t> Ids() {
    std::vector<uint16_t> ids;
    for (const auto& [id, r] : players.records()) ids.push_back(id);
    return ids;
  }
  PlayerStateData At(float x, float y, uint8_t moveState = 3) {
    PlayerStateData s;
    s.position = {x, y, 0};
    s.moveState = moveState;
    return s;
  }
  // A player streamed in with one state, standing at (x, y).
  void Spawn(uint16_t id, const std::string& name, const std::string& model, float x, float y) {
    players.OnSpawn(id, name, model);
    players.PushState(id, At(x, y), now);
  }
  // Bob as player 5 standing at (x, y), and his character once a tick has made it.
  Character* SpawnBob(float x, float y) {
    Spawn(5, "Bob", "", x, y);
    Tick();
    return CharacterOf(5);
  }
  // Bob, settled for 60 ticks, starts the looping animation "dance".
  void SettledBobDances() {
    Spawn(5, "Bob", "", 0, 0);
    for (int i = 0; i < 60; ++i) Tick();
    players.actions().PlayAnimation(5, "dance", true, now);
  }
  // The calls of this kind the game got since the list was last cleared.
  int Calls(const std::string& call) const {
    return static_cast<int>(std::count(world.calls.begin(), world.calls.end(), call));
  }
  Character* CharacterOf(uint16_t id) { return static_cast<Character*>(players.records().at(id).character); }
  void Tick(int64_t step = 20 * kMs) {
    now += step;
    players.UpdateCharacters(now);
    players.Steer(now);
  }
};

TEST(RemotePlayers, SpawnRespawnSkinChangeAndRemovalNeverLeaveADanglingEntry) {
  Fixture f;
  f.players.OnSpawn(5, "Bob", "");
  f.Tick();
  EXPECT_EQ(f.CharacterOf(5), nullptr);  // no sample yet
  f.players.PushState(5, f.At(10, 20), f.now);
  f.Tick();
  Character* first = f.CharacterOf(5);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->name, "qor_ped_1");
  EXPECT_EQ(f.players.records().at(5).wornModel, "VITPRA");
  EXPECT_EQ(f.published.at(5), first);
  EXPECT_EQ(f.players.IdOf(first), 5);
  EXPECT_EQ(f.players.PositionOf(5)->y, 20);

  // A second spawn of the same id: the old character goes first, the new one takes a new number.
  f.players.OnSpawn(5, "Bob", "TOMMY");
  EXPECT_FALSE(first->alive);
  EXPECT_EQ(f.published.count(5), 0u);
  f.Tick();
  Character* second = f.CharacterOf(5);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->name, "qor_ped_2");
  EXPECT_EQ(f.players.records().at(5).wornModel, "TOMMY");

  // A skin change re-makes the character where the old one stands; the old one goes after the new exists.
  second->position = {3, 4, 5};
  f.players.SetWantedModel(5, "PAULIE");
  f.now += 20 * kMs;
  f.players.UpdateCharacters(f.now);
  Character* third = f.CharacterOf(5);
  EXPECT_NE(third, second);
  EXPECT_FALSE(second->alive);
  EXPECT_EQ(third->position.x, 3);
  EXPECT_EQ(third->name, "qor_ped_3");
  EXPECT_EQ(f.published.at(5), third);

  // A despawn: the render thread forgets the id, then the logic thread removes the record.
  f.players.Forget(5);
  EXPECT_FALSE(f.players.PositionOf(5).has_value());
  f.players.OnRemove(5);
  EXPECT_FALSE(third->alive);
  EXPECT_TRUE(f.players.records().empty());
  EXPECT_EQ(f.world.dangling, 0);
  EXPECT_EQ(f.world.commandsReleased, 4);  // two records, two commands each
  EXPECT_EQ(f.players.IdOf(third), 0xFFFF);
}

TEST(RemotePlayers, AModelNobodyWearsAnyMoreIsFreedByThePassMoreThanTenSecondsAfterItWasLastSeen) {
  Fixture f;
  f.Spawn(5, "Bob", "TOMMY", 1, 2);
  f.Tick();
  ASSERT_EQ(f.players.records().at(5).wornModel, "TOMMY");
  f.Tick(kS);  // a pass sees it worn
  const int64_t seen = f.now;
  f.players.Forget(5);
  f.players.OnRemove(5);
  // Passes once a second: the one at exactly 10 s keeps it, the next frees it; the default look stays.
  while (f.now < seen + 10 * kS + 900 * kMs) f.Tick(100 * kMs);
  EXPECT_TRUE(f.world.released.empty());
  f.Tick(100 * kMs);
  EXPECT_EQ(f.world.released, std::vector<std::string>{"/sds/player/tommy.sds"});
  for (int i = 0; i < 30; ++i) f.Tick(kS);
  EXPECT_EQ(f.world.released.size(), 1u);
}

size_t LinesLogged(const std::string& line) {
  const std::vector<std::string> lines = GetRecentLogLines();
  return static_cast<size_t>(
      std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.ends_with(" " + line); }));
}

TEST(RemotePlayers, RefusedCharactersWaitWithABackOffAndComeInWhenAPlaceFrees) {
  Fixture f;
  f.world.room = 2;
  const size_t refusedBefore = LinesLogged("[spawn] CreateEntity failed");
  for (uint16_t id = 1; id <= 4; ++id) {
    f.Spawn(id, "P" + std::to_string(id), "", id, 0);
  }
  f.Tick();
  EXPECT_NE(f.CharacterOf(1), nullptr);
  EXPECT_NE(f.CharacterOf(2), nullptr);
  EXPECT_EQ(f.CharacterOf(3), nullptr);
  EXPECT_EQ(f.world.creations, 4);

  // Ten seconds of 50 Hz ticks: a try after 1, 2 and 4 s (at 1 s, 3 s and 7 s) for each waiting one, one line
  // each, however often the game says no.
  for (int i = 0; i < 500; ++i) f.Tick();
  EXPECT_EQ(f.world.creations, 4 + 2 * 3);
  EXPECT_EQ(LinesLogged("[spawn] CreateEntity failed") - refusedBefore, 2u);
  EXPECT_EQ(f.players.records().at(3).createRefusals, 4);

  // One leaves: one waiting player comes in at the next tick, not after its back-off; the other waits on.
  f.players.Forget(1);
  f.players.OnRemove(1);
  f.Tick();
  EXPECT_NE(f.CharacterOf(3), nullptr);
  EXPECT_EQ(f.CharacterOf(4), nullptr);
  EXPECT_EQ(f.world.creations, 4 + 2 * 3 + 1);
  EXPECT_EQ(f.players.records().at(3).lastNote, "");

  // A crowd at once: creation attempts per tick are bounded.
  f.world.room = 1000;
  for (uint16_t id = 10; id < 30; ++id) {
    f.Spawn(id, "Q", "", id, 0);
  }
  const int before = f.world.creations;
  f.Tick();
  EXPECT_EQ(f.world.creations - before, 8);
}

// A freed place goes to a waiting player before a waiting server character, and among those of one kind to
// the one that has waited longest, though its doubled back-off puts its own next try furthest away.
TEST(RemotePlayers, AFreedPlaceGoesToPlayersFirstThenToTheLongestWaiting) {
  Fixture f;
  f.world.room = 1;
  const auto spawn = [&f](uint16_t id) { f.Spawn(id, "P", "", 1, 1); };
  spawn(1);
  f.Tick();
  ASSERT_NE(f.CharacterOf(1), nullptr);
  spawn(0x8001);  // waits from 0 s, tries again at 1, 3, 7 and 15 s
  f.Tick();
  for (int second = 1; second <= 10; ++second) {
    if (second == 5) spawn(9);   // waits from 5 s, tries again at 6, 8 and 12 s
    if (second == 10) spawn(3);  // waits from 10 s, tries again at 11 s
    f.Tick(kS);
  }
  const auto leaveAndTick = [&f](uint16_t id) {
    f.players.Forget(id);
    f.players.OnRemove(id);
    f.Tick();
  };
  leaveAndTick(1);
  EXPECT_NE(f.CharacterOf(9), nullptr);
  EXPECT_EQ(f.CharacterOf(3), nullptr);
  EXPECT_EQ(f.CharacterOf(0x8001), nullptr);
  leaveAndTick(9);
  EXPECT_NE(f.CharacterOf(3), nullptr);
  EXPECT_EQ(f.CharacterOf(0x8001), nullptr);
  leaveAndTick(3);
  EXPECT_NE(f.CharacterOf(0x8001), nullptr);
}

// A record that the tick's creation budget leaves for the next tick does nothing meanwhile: not even the
// slot hand-over its unloadable model asks for, or it would take one lender's slot per tick it waits.
TEST(RemotePlayers, ARecordPastTheTicksCreationBudgetAsksForNoSlot) {
  Fixture f;
  for (uint16_t id = 100; id < 112; ++id) {
    f.Spawn(id, "L", "L" + std::to_string(id), 500, 0);
  }
  f.Tick();
  f.Tick();
  // A model of its own each: one model takes one slot at most.
  for (uint16_t id = 1; id <= 10; ++id) {
    f.world.refusedPaths.insert("/sds/player/ghost" + std::to_string(id) + ".sds");
    f.Spawn(id, "A", "GHOST" + std::to_string(id), 1, 0);
  }
  // Five refusals of each model more than 2 s apart; from then on none can load, and the budget takes eight of
  // the ten.
  for (int i = 0; i < 6; ++i) f.Tick(2100 * kMs);
  ASSERT_NE(f.CharacterOf(8), nullptr);
  ASSERT_EQ(f.CharacterOf(9), nullptr);
  f.Tick();
  ASSERT_NE(f.CharacterOf(10), nullptr);
  const auto handOversTo = [](const std::string& asker) {
    const std::vector<std::string> lines = GetRecentLogLines();
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
      return l.find("gives the slot of") != std::string::npos && l.ends_with(" to player " + asker + " (1 m)");
    });
  };
  EXPECT_EQ(handOversTo("9"), 1);
  EXPECT_EQ(handOversTo("10"), 1);
}

// A model that cannot load and a game without room: each of the two lines once, not one of each per try.
TEST(RemotePlayers, AFallbackLookThatCannotBeMadeEitherIsLoggedOnce) {
  Fixture f;
  f.world.room = 0;
  f.world.refusedPaths = {"/sds/player/ghost.sds"};
  const std::string look =
      "[client] model GHOST for player 5 can't load now (no free character slot): the default look for now";
  const size_t lookBefore = LinesLogged(look);
  const size_t refusedBefore = LinesLogged("[spawn] CreateEntity failed");
  f.Spawn(5, "Bob", "GHOST", 1, 1);
  for (int i = 0; i < 60; ++i) f.Tick(1 * kS);
  EXPECT_GE(f.world.creations, 4);
  EXPECT_EQ(LinesLogged(look) - lookBefore, 1u);
  EXPECT_EQ(LinesLogged("[spawn] CreateEntity failed") - refusedBefore, 1u);
}

// The lines of the steps before the failing one say what the game did make; they go with the failure's one line.
TEST(RemotePlayers, ARepeatingFailureIsLoggedOnceWithTheStepsBeforeIt) {
  Fixture f;
  f.world.noModelObject = true;
  const size_t failedBefore = LinesLogged("[spawn] AllocateModel failed");
  const size_t firstBefore = LinesLogged("[spawn] created 0x1");
  const size_t secondBefore = LinesLogged("[spawn] created 0x2");
  f.Spawn(5, "Bob", "", 1, 1);
  for (int i = 0; i < 20; ++i) f.Tick(1 * kS);
  ASSERT_GE(f.world.creations, 4);
  EXPECT_EQ(LinesLogged("[spawn] AllocateModel failed") - failedBefore, 1u);
  EXPECT_EQ(LinesLogged("[spawn] created 0x1") - firstBefore, 1u);
  EXPECT_EQ(LinesLogged("[spawn] created 0x2") - secondBefore, 0u);
}

// One skin this client cannot load takes one character's slot, not each one's in turn: once it fails with the
// slot freed, no more slots go to it until the models loaded here change.
TEST(RemotePlayers, AModelThatCannotLoadTakesOneSlotNotEachOneInTurn) {
  Fixture f;
  f.world.refusedPaths = {"/sds/player/ghost.sds"};
  for (uint16_t id = 20; id < 23; ++id) f.Spawn(id, "L", "L" + std::to_string(id), 500, 0);
  f.Tick();
  f.Spawn(5, "Bob", "GHOST", 1, 0);
  int handOvers = 0;
  std::map<uint16_t, int64_t> lent;
  const auto run = [&](int seconds) {
    for (int i = 0; i < seconds; ++i) {
      f.Tick(1 * kS);
      for (const auto& [id, r] : f.players.records()) {
        if (r.lentUntil != lent[id]) ++handOvers;
        lent[id] = r.lentUntil;
      }
    }
  };
  const std::string said =
      "[client] model /sds/player/ghost.sds doesn't load even with a slot freed for it: no more slots go to it until "
      "other models come or go";
  const size_t saidBefore = LinesLogged(said);
  run(180);
  EXPECT_EQ(handOvers, 1);
  EXPECT_EQ(LinesLogged(said) - saidBefore, 1u);
  for (uint16_t id = 20; id < 23; ++id) EXPECT_EQ(f.players.records().at(id).wornModel, "L" + std::to_string(id));

  // Another model comes in: one more try.
  f.Spawn(23, "L", "L23", 500, 0);
  run(120);
  EXPECT_EQ(handOvers, 2);
}

TEST(RemotePlayers, CreateBackOffDoublesUpToItsCeiling) {
  const struct {
    int32_t refusals;
    int64_t delay;
  } cases[] = {{1, 1 * kS}, {2, 2 * kS}, {3, 4 * kS}, {5, 16 * kS}, {6, 30 * kS}, {40, 30 * kS}};
  for (const auto& c : cases)
    EXPECT_EQ(NextCreateAttempt(c.refusals, 7 * kS, 1 * kS, 30 * kS), 7 * kS + c.delay) << c.refusals;
}

TEST(RemotePlayers, ARefusedNameLeavesTheEntityNameEmpty) {
  Fixture f;
  f.world.refusedNames = {"qor_ped_1"};
  f.Spawn(7, "Ann", "", 0, 0);
  f.Tick();
  ASSERT_NE(f.CharacterOf(7), nullptr);
  EXPECT_EQ(f.players.records().at(7).entityName, "");
}

TEST(RemotePlayers, FallbackLooksAndTheirRetries) {
  Fixture f;
  f.world.refusedPaths = {"/sds/player/ghost.sds"};
  f.Spawn(5, "Bob", "GHOST", 1, 1);
  // Five refusals more than 2 s apart, then the default look.
  for (int i = 0; i < 6 && f.CharacterOf(5) == nullptr; ++i) f.Tick(2100 * kMs);
  ASSERT_NE(f.CharacterOf(5), nullptr);
  EXPECT_EQ(f.players.records().at(5).wornModel, "#default");
  const int64_t retryAt = f.players.records().at(5).retryAt;
  EXPECT_EQ(retryAt, f.now + 20 * kS);

  // Before the retry time nothing changes; at it the model is asked for afresh (and refused again).
  f.Tick(10 * kS);
  EXPECT_EQ(f.players.records().at(5).wornModel, "#default");
  f.now = retryAt - 20 * kMs;
  f.Tick();
  EXPECT_EQ(f.players.records().at(5).retryArmed, 1);
  EXPECT_EQ(f.players.models().loaded().at("/sds/player/ghost.sds").attempts, 1);

  // Once the model loads the character wears it.
  f.world.refusedPaths.clear();
  f.Tick(2100 * kMs);
  f.Tick();
  EXPECT_EQ(f.players.records().at(5).wornModel, "GHOST");

  // Neither the model nor the default look: a copy of the local look.
  Fixture g;
  g.world.refusedPaths = {"/sds/player/ghost.sds", "/sds/player/vitpra.sds"};
  g.Spawn(6, "Cy", "GHOST", 1, 1);
  for (int i = 0; i < 8 && g.CharacterOf(6) == nullptr; ++i) g.Tick(2100 * kMs);
  ASSERT_NE(g.CharacterOf(6), nullptr);
  EXPECT_EQ(g.players.records().at(6).wornModel, "#ours");
  EXPECT_EQ(g.CharacterOf(6)->model, &g.world.local);
}

// A fallback wearer whose model has come in but whose replacement the game has no room for keeps the model
// while it waits: asking the game for it afresh at every try would give its slot away each time.
TEST(RemotePlayers, AFallbackWearerWaitingForRoomKeepsItsLoadedModel) {
  Fixture f;
  f.world.refusedPaths = {"/sds/player/ghost.sds"};
  f.Spawn(5, "Bob", "GHOST", 1, 1);
  for (int i = 0; i < 6 && f.CharacterOf(5) == nullptr; ++i) f.Tick(2100 * kMs);
  ASSERT_EQ(f.players.records().at(5).wornModel, "#default");
  f.world.refusedPaths.clear();
  f.world.room = 1;
  const int creationsBefore = f.world.creations;
  for (int i = 0; i < 80; ++i) f.Tick(1 * kS);
  EXPECT_GE(f.world.creations - creationsBefore, 3);
  EXPECT_EQ(std::count(f.world.wrappers.begin(), f.world.wrappers.end(), "/sds/player/ghost.sds"), 1);
  EXPECT_EQ(std::count(f.world.released.begin(), f.world.released.end(), "/sds/player/ghost.sds"), 0);

  f.world.room = 1000;
  for (int i = 0; i < 31; ++i) f.Tick(1 * kS);
  EXPECT_EQ(f.players.records().at(5).wornModel, "GHOST");
}

TEST(RemotePlayers, SteeringPlacesMovesAndKeepsARunningCommand) {
  Fixture f;
  Character* c = f.SpawnBob(0, 0);
  ASSERT_NE(c, nullptr);
  f.world.calls.clear();

  // Standing on its sample: the stand command of the first tick is kept while it runs.
  EXPECT_EQ(c->commandKind, 0);
  f.Tick(200 * kMs);
  f.Tick();
  EXPECT_EQ(f.Calls("give stand"), 0);
  EXPECT_EQ(f.Calls("stand"), 2);
  f.world.commandsActive = false;
  f.Tick();
  EXPECT_EQ(f.Calls("give stand"), 1);
  f.world.commandsActive = true;

  // Running away: a move command; far away: placed at once; 100 ms behind the received states.
  f.world.calls.clear();
  f.players.PushState(5, f.At(0, 2, 1), f.now);
  f.Tick(200 * kMs);
  EXPECT_EQ(f.world.calls, (std::vector<std::string>{"give move", "move speed 1"}));
  f.world.calls.clear();
  f.players.PushState(5, f.At(0, 40, 1), f.now);
  f.Tick(50 * kMs);  // 100 ms ago lies three quarters of the way between the two states
  EXPECT_EQ(f.world.calls, std::vector<std::string>{"place"});
  EXPECT_NEAR(c->position.y, 2 + (40 - 2) * 0.75f, 1e-3);

  // A busy character gets nothing; nor does one in a fist fight until its pause ends.
  f.world.calls.clear();
  c->busy = true;
  f.Tick();
  EXPECT_TRUE(f.world.calls.empty());
  c->busy = false;
  f.players.PauseMovement(5, f.now + 100 * kMs);
  f.Tick(50 * kMs);
  EXPECT_TRUE(f.world.calls.empty());
  f.Tick(50 * kMs);
  EXPECT_FALSE(f.world.calls.empty());
}

TEST(RemotePlayers, AVehicleWithoutACarHidesTheCharacterAndACarGetsACommand) {
  Fixture f;
  Character* c = f.SpawnBob(0, 0);
  ASSERT_NE(c, nullptr);

  PlayerStateData inCar = f.At(1, 1);
  inCar.vehicle = 9;
  inCar.seat = 1;
  f.world.calls.clear();
  f.players.PushState(5, inCar, f.now);
  f.Tick(200 * kMs);
  EXPECT_EQ(f.world.calls, std::vector<std::string>{"hide"});
  f.Tick();
  EXPECT_EQ(f.world.calls, std::vector<std::string>{"hide"}) << "no commands while in a vehicle";

  f.world.calls.clear();
  f.players.PushState(5, f.At(2, 2), f.now);
  f.Tick(200 * kMs);
  ASSERT_GE(f.world.calls.size(), 2u);
  EXPECT_EQ(f.world.calls[0], "show");
  EXPECT_EQ(f.world.calls[1], "place");
  EXPECT_TRUE(c->alive);

  // With the vehicle's car here: a command to get in, at once when the car is more than 4 m away.
  Character car;
  car.position = {10, 0, 0};
  f.world.cars[9] = &car;
  f.world.calls.clear();
  f.players.PushState(5, inCar, f.now);
  f.Tick(200 * kMs);
  EXPECT_EQ(f.world.calls, std::vector<std::string>{"enter seat 1 at once"});
  f.world.calls.clear();
  f.players.PushState(5, f.At(2, 2), f.now);
  f.Tick(200 * kMs);
  ASSERT_FALSE(f.world.calls.empty());
  EXPECT_EQ(f.world.calls[0], "leave seat 1");
}

TEST(RemotePlayers, ACharacterNotSeatedWhereItsPlayerIsIsPutThereAtOnceAfterAWhile) {
  Fixture f;
  Character* c = f.SpawnBob(0, 0);
  ASSERT_NE(c, nullptr);
  Character car, otherCar;
  car.position = {1, 0, 0};
  f.world.cars[9] = &car;

  // Told to walk in; still on foot more than 3 s later: put in at once, and only once.
  PlayerStateData inCar = f.At(1, 0);
  inCar.vehicle = 9;
  inCar.seat = 1;
  f.players.PushState(5, inCar, f.now);
  f.Tick(200 * kMs);
  ASSERT_EQ(f.Calls("enter seat 1"), 1);
  f.Tick(2900 * kMs);
  EXPECT_EQ(f.Calls("enter seat 1 at once"), 0) << "not yet 3 s";
  f.Tick(200 * kMs);
  EXPECT_EQ(f.Calls("enter seat 1 at once"), 1);
  f.Tick(4 * kS);
  EXPECT_EQ(f.Calls("enter seat 1 at once"), 1);

  // Out and in again, then sitting in another car counts as not seated (put in once more); sitting in the right
  // one leaves it be.
  const struct {
    Character* seatedIn;
    int putInsSoFar;
  } seatings[] = {{&otherCar, 2}, {&car, 2}};
  for (const auto& seating : seatings) {
    f.players.PushState(5, f.At(1, 0), f.now);
    f.Tick(200 * kMs);
    f.players.PushState(5, inCar, f.now);
    f.Tick(200 * kMs);
    f.world.seatedIn[c] = seating.seatedIn;
    f.Tick(3100 * kMs);
    EXPECT_EQ(f.Calls("enter seat 1 at once"), seating.putInsSoFar)
        << (seating.seatedIn == &car ? "right car" : "other car");
  }

  // On foot again but still sitting in the car after 3 s: taken out at once.
  f.players.PushState(5, f.At(1, 0), f.now);
  f.Tick(200 * kMs);
  EXPECT_EQ(f.Calls("leave seat 0 at once"), 0);
  f.Tick(3100 * kMs);
  EXPECT_EQ(f.Calls("leave seat 0 at once"), 1);
}

// The game leaves a destroyed character in its seat, and makes every character on foot.
TEST(RemotePlayers, ACharacterMadeAgainInAVehicleTakesTheOldOnesSeatOrStaysHidden) {
  for (const bool carHere : {true, false}) {
    SCOPED_TRACE(carHere ? "the vehicle's car is here" : "no car for the vehicle");
    Fixture f;
    Character* old = f.SpawnBob(0, 0);
    ASSERT_NE(old, nullptr);
    Character car;
    if (carHere) f.world.cars[9] = &car;
    PlayerStateData inCar = f.At(0, 0);
    inCar.vehicle = 9;
    inCar.seat = 1;
    f.players.PushState(5, inCar, f.now);
    f.Tick(200 * kMs);
    if (carHere) f.world.seatedIn[old] = &car;

    f.world.calls.clear();
    f.players.SetWantedModel(5, "TOMMY");
    for (int i = 0; i < 5 && f.CharacterOf(5) == old; ++i) f.Tick();
    Character* remade = f.CharacterOf(5);
    ASSERT_NE(remade, old);
    const std::vector<std::string> expected =
        carHere ? std::vector<std::string>{"leave seat 0 at once", "remove qor_ped_1", "enter seat 1 at once"}
                : std::vector<std::string>{"remove qor_ped_1", "hide"};
    EXPECT_EQ(f.world.calls, expected);
    EXPECT_EQ(remade->alive, carHere) << "hidden while its vehicle is not here";
  }
}

TEST(RemotePlayers, CopiesOfTheLocalLookGoWhenItChangesAndComeBackInTheNewOne) {
  Fixture f;
  f.world.refusedPaths = {"/sds/player/ghost.sds", "/sds/player/vitpra.sds"};
  f.players.OnSpawn(6, "Cy", "GHOST");
  f.players.OnSpawn(7, "Di", "TOMMY");
  f.players.PushState(6, f.At(1, 1), f.now);
  f.players.PushState(7, f.At(2, 2), f.now);
  for (int i = 0; i < 8 && f.CharacterOf(6) == nullptr; ++i) f.Tick(2100 * kMs);
  Character* copy = f.CharacterOf(6);
  Character* own = f.CharacterOf(7);
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(f.players.records().at(6).wornModel, "#ours");
  ASSERT_EQ(f.players.records().at(7).wornModel, "TOMMY");

  f.players.DropCopiesOfLocalLook();
  EXPECT_FALSE(copy->alive);
  EXPECT_EQ(f.published.count(6), 0u);
  EXPECT_EQ(f.world.dangling, 0) << "unpublished before it went";
  EXPECT_EQ(f.players.records().at(6).wornModel, "");
  EXPECT_TRUE(own->alive) << "characters in a look of their own stay";
  f.Tick();
  ASSERT_NE(f.CharacterOf(6), nullptr);
  EXPECT_NE(f.CharacterOf(6), copy);
  EXPECT_EQ(f.players.records().at(6).wornModel, "#ours");
}

TEST(RemotePlayers, WalkStylesGoToTheirCharactersAndStayForAPlayersReturn) {
  Fixture f;
  Character* bob = f.SpawnBob(1, 1);
  ASSERT_NE(bob, nullptr);
  std::map<uint16_t, WalkStyleState> styles;
  styles[5] = NewWalkStyle("drunk");
  styles[8] = NewWalkStyle("sexy");      // not streamed in: kept
  styles[9] = NewWalkStyle("");          // "default" without a record: dropped
  styles[10] = NewWalkStyle("limping");  // unknown to the game: refused
  f.Spawn(10, "Ed", "", 3, 3);
  f.Tick();
  f.world.calls.clear();
  f.players.ApplyWalkStyles(styles);
  EXPECT_EQ(styles.at(5).appliedId, 7);
  EXPECT_EQ(styles.at(5).appliedTo, bob);
  EXPECT_EQ(styles.count(8), 1u);
  EXPECT_EQ(styles.count(9), 0u);
  EXPECT_EQ(styles.at(10).appliedId, -1);
  EXPECT_EQ(LinesLogged("[client] walk style limping: the game refused it"), 1u);

  // Applied and unchanged: nothing; the game changed Bob's style by itself: set again; a refused one is retried.
  f.world.calls.clear();
  f.players.ApplyWalkStyles(styles);
  EXPECT_EQ(f.Calls("walk style drunk"), 0);
  EXPECT_EQ(f.Calls("walk style limping"), 1);
  f.world.styleIndex[bob] = 3;
  f.players.ApplyWalkStyles(styles);
  EXPECT_EQ(f.Calls("walk style drunk"), 1);

  // A character without an entry gets "default" once.
  styles.erase(5);
  f.world.calls.clear();
  f.players.ApplyWalkStyles(styles);
  f.players.ApplyWalkStyles(styles);
  EXPECT_EQ(f.Calls("walk style default"), 1);
  EXPECT_EQ(styles.at(5).style, "default");
}

// The replacement of a character that played a looping animation plays it again once it has settled.
TEST(RemotePlayers, ARemadeCharacterTakesUpItsLoopAgain) {
  Fixture f;
  f.SettledBobDances();
  ASSERT_EQ(f.world.played, std::vector<std::string>{"dance"});

  f.players.SetWantedModel(5, "TOMMY");
  f.Tick();
  EXPECT_EQ(f.players.records().at(5).wornModel, "TOMMY");
  EXPECT_TRUE(f.players.records().at(5).animationName.empty());
  for (int i = 0; i < 40; ++i) f.Tick();
  EXPECT_EQ(f.world.played.size(), 1u) << "the new character settles first";
  for (int i = 0; i < 15; ++i) f.Tick();
  EXPECT_EQ(f.world.played, (std::vector<std::string>{"dance", "dance"}));
  EXPECT_EQ(f.players.records().at(5).animationName, "dance");
}

// The server's stop ends a running animation also while the character is kept from its steering (a fist fight).
TEST(RemotePlayers, AStopEndsTheRunningAnimationOfAFightingCharacter) {
  Fixture f;
  f.SettledBobDances();
  ASSERT_EQ(f.players.records().at(5).animationName, "dance");
  f.CharacterOf(5)->busy = true;
  f.Tick();
  f.players.actions().PlayAnimation(5, "", false, f.now);
  EXPECT_TRUE(f.players.records().at(5).animationName.empty());

  // Once the fight is over the character is steered again (a loop still running would hold it).
  f.CharacterOf(5)->busy = false;
  f.world.calls.clear();
  f.Tick();
  EXPECT_NE(std::find(f.world.calls.begin(), f.world.calls.end(), "give stand"), f.world.calls.end());
}

// An animation sent while a fight keeps the character from its steering waits; it then takes the place of the
// running loop, also when the character is made afresh meanwhile.
TEST(RemotePlayers, AnAnimationSentDuringAFightReplacesTheRunningLoopAfterIt) {
  for (const bool remade : {false, true}) {
    Fixture f;
    f.SettledBobDances();
    f.CharacterOf(5)->busy = true;
    f.Tick();
    f.players.actions().PlayAnimation(5, "smoke", true, f.now);
    EXPECT_EQ(f.players.records().at(5).animationName, "dance") << "the fight goes on";
    if (remade) f.players.SetWantedModel(5, "TOMMY");
    f.CharacterOf(5)->busy = false;
    for (int i = 0; i < 60; ++i) f.Tick();
    EXPECT_EQ(f.world.played, (std::vector<std::string>{"dance", "smoke"})) << (remade ? "remade" : "same character");
    EXPECT_EQ(f.players.records().at(5).animationName, "smoke");
  }
}

}  // namespace
}  // namespace qor::client
