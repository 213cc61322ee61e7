// Character model slots: paths, request retries and time-outs, freeing, and the choice of a lender.

#include <gtest/gtest.h>

#include <map>

#include "client/game/remote/CharacterModels.h"

namespace qor::client {
namespace {

constexpr int64_t kS = 1'000'000'000;

// A model manager with a number of free slots, a load delay and refusals, as the game's streaming behaves.
class FakeModels : public IModelRequests {
 public:
  int refusalsLeft = 0;  // requests refused before one is accepted
  bool neverLoads = false;
  int requests = 0;
  std::vector<std::string> released;
  std::map<void*, std::string> wrappers;

  void* RequestModel(const std::string& path) override {
    ++requests;
    if (refusalsLeft > 0) {
      --refusalsLeft;
      return nullptr;
    }
    void* wrapper = reinterpret_cast<void*>(static_cast<uintptr_t>(0x1000 + 0x10 * requests));
    wrappers[wrapper] = path;
    return wrapper;
  }
  void* ModelOfWrapper(void* wrapper) override {
    return neverLoads ? nullptr : reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(wrapper) + 1);
  }
  void ReleaseModelWrapper(void* wrapper) override { released.push_back(wrappers[wrapper]); }
};

TEST(CharacterModels, PathsAndRanks) {
  const std::pair<std::string, std::string> paths[] = {
      {"VITPRA", "/sds/player/vitpra.sds"},
      {"Folder/Name", "/sds/folder/name.sds"},
      {"/x", "/sds//x.sds"},
      {"", "/sds/player/.sds"},
  };
  for (const auto& [model, path] : paths) EXPECT_EQ(CharacterModelPath(model), path) << model;

  const std::pair<uint16_t, int> ranks[] = {{0, 0},      {0x7FFF, 0}, {0x8000, 2}, {0xDFFF, 2},
                                            {0xE000, 1}, {0xFFFE, 1}, {0xFFFF, 2}};
  for (const auto& [id, rank] : ranks) EXPECT_EQ(SlotRank(id), rank) << id;
}

TEST(CharacterModels, RefusedFiveTimesOrNotLoadedIn15SecondsCannotLoad) {
  FakeModels game;
  game.refusalsLeft = 100;
  CharacterModels models(game);
  bool cannot = true;
  int64_t now = 100 * kS;
  EXPECT_EQ(models.Load("", now, cannot), nullptr);
  EXPECT_FALSE(cannot);
  EXPECT_EQ(game.requests, 0);

  const struct {
    int64_t at;  // seconds after the first request
    int requests;
    bool cannot;
  } steps[] = {{0, 1, false},  {2, 1, false},  // exactly 2 s is not more than 2 s
               {3, 2, false},  {4, 2, false}, {6, 3, false}, {9, 4, false},
               {12, 5, false}, {15, 5, true}, {100, 5, true}};
  for (const auto& step : steps) {
    EXPECT_EQ(models.Load("Ghost", now + step.at * kS, cannot), nullptr);
    EXPECT_EQ(game.requests, step.requests) << step.at;
    EXPECT_EQ(cannot, step.cannot) << step.at;
  }
  EXPECT_EQ(models.loaded().at("/sds/player/ghost.sds").attempts, 5);

  // Accepted but never loaded: waiting for 15 s, failed after more than that.
  FakeModels slow;
  slow.neverLoads = true;
  CharacterModels waiting(slow);
  EXPECT_EQ(waiting.Load("Slow", now, cannot), nullptr);
  EXPECT_EQ(waiting.Load("Slow", now + 15 * kS, cannot), nullptr);
  EXPECT_FALSE(cannot);
  EXPECT_EQ(waiting.Load("Slow", now + 15 * kS + 1, cannot), nullptr);
  EXPECT_TRUE(cannot);
  EXPECT_EQ(slow.requests, 1);

  // Refused once, then accepted: the model arrives.
  FakeModels busy;
  busy.refusalsLeft = 1;
  CharacterModels later(busy);
  EXPECT_EQ(later.Load("Busy", now, cannot), nullptr);
  EXPECT_EQ(later.Load("Busy", now + 3 * kS, cannot), nullptr);  // asked again; the answer comes next time
  EXPECT_NE(later.Load("Busy", now + 3 * kS, cannot), nullptr);
  EXPECT_FALSE(cannot);
}

TEST(CharacterModels, FreesUnusedModelsAfterTheGraceOrAtOnceWhenHandedOver) {
  FakeModels game;
  CharacterModels models(game);
  bool cannot = false;
  int64_t now = 100 * kS;
  // Two characters wearing one model share one entry.
  void* a = models.Load("Shared", now, cannot);
  EXPECT_EQ(models.Load("shared", now, cannot), a);
  models.Load("Lent", now, cannot);
  models.Load(kDefaultLook, now, cannot);
  EXPECT_EQ(game.requests, 3);

  const std::vector<ModelUser> users = {
      {1, true, "Shared", "Shared", 0, 0},
      {2, true, "Shared", "Shared", 0, 0},
      // Lends its slot: wants the model again only after 30 s, and wears the default look meanwhile.
      {3, true, "#default", "Lent", now + 30 * kS, 0},
  };
  const std::set<std::string> inUse = ModelPathsInUse(users, now);
  EXPECT_EQ(inUse, (std::set<std::string>{"/sds/player/shared.sds", "/sds/player/vitpra.sds"}));

  models.FreeUnused(inUse, now);  // first sight of "lent" starts its grace time
  EXPECT_EQ(models.loaded().size(), 3u);
  models.FreeUnused(inUse, now + kS - 1);  // not yet another pass
  models.FreeUnused(inUse, now + 11 * kS);
  EXPECT_EQ(game.released, std::vector<std::string>{"/sds/player/lent.sds"});

  // A handed-over model goes in the first pass that finds it unused.
  models.Load("Lent", now + 12 * kS, cannot);
  models.FreeUnused(inUse, now + 13 * kS);
  models.MarkHandedOver("Lent");
  models.FreeUnused(inUse, now + 13 * kS + kS / 2);
  EXPECT_EQ(models.loaded().count("/sds/player/lent.sds"), 1u);  // one pass per second at most
  models.FreeUnused(inUse, now + 14 * kS);
  EXPECT_EQ(models.loaded().count("/sds/player/lent.sds"), 0u);
  EXPECT_TRUE(models.handedOver().empty());
  EXPECT_EQ(models.loaded().size(), 2u);  // the shared model and the default look stay

  models.Drop("Shared");
  EXPECT_EQ(game.released.back(), "/sds/player/shared.sds");
  EXPECT_EQ(models.loaded().count("/sds/player/shared.sds"), 0u);
}

TEST(CharacterModels, LenderChoiceByRankAndDistance) {
  const int64_t now = 100 * kS;
  const auto Wearer = [](uint16_t id, const std::string& model, float distance) {
    return ModelUser{id, true, model, model, 0, distance};
  };
  const struct {
    const char* what;
    uint16_t asker;
    float askerDistance;
    std::vector<ModelUser> users;
    std::optional<uint16_t> lender;
  } cases[] = {
      {"a player farther by more than 15 m", 1, 10, {Wearer(2, "A", 25.5f)}, 2},
      {"a player farther by 15 m only", 1, 10, {Wearer(2, "A", 25)}, std::nullopt},
      {"the farthest of two players", 1, 10, {Wearer(2, "A", 30), Wearer(3, "B", 60), Wearer(4, "C", 40)}, 3},
      {"a server character asks: rank 2 at any distance", 0xE001, 500, {Wearer(0x8001, "A", 1)}, 0x8001},
      {"a server character never takes from a player", 0xE001, 5, {Wearer(1, "A", 900)}, std::nullopt},
      {"higher rank first, even nearer", 1, 10, {Wearer(2, "A", 800), Wearer(0x8002, "B", 1)}, 0x8002},
      {"a rank-1 character after a rank-2 lender is not taken",
       1,
       10,
       {Wearer(0x8002, "B", 1), Wearer(0xE002, "C", 900)},
       0x8002},
      {"a model worn twice cannot lend", 1, 10, {Wearer(2, "A", 90), Wearer(3, "A", 95)}, std::nullopt},
      {"fallback looks never lend",
       1,
       10,
       {ModelUser{2, true, "#default", "A", 0, 90}, ModelUser{3, true, "#ours", "B", 0, 90}},
       std::nullopt},
      {"the default look never lends", 1, 10, {Wearer(2, kDefaultLook, 90)}, std::nullopt},
      {"nor in another case", 1, 10, {Wearer(2, "vitpra", 90)}, std::nullopt},
      {"a model worn twice in two cases cannot lend", 1, 10, {Wearer(2, "Aa", 90), Wearer(3, "aA", 95)}, std::nullopt},
      {"worn and wanted in two cases is the same model", 1, 10, {ModelUser{2, true, "Aa", "aA", 0, 90}}, 2},
      {"a lender during its 30 s", 1, 10, {ModelUser{2, true, "A", "A", now + 1, 90}}, std::nullopt},
      {"a character wearing what it does not want", 1, 10, {ModelUser{2, true, "A", "B", 0, 90}}, std::nullopt},
      {"no character", 1, 10, {ModelUser{2, false, "A", "A", 0, 90}}, std::nullopt},
      {"not the asker itself", 1, 10, {Wearer(1, "A", 90)}, std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<size_t> index = ChooseSlotLender(c.asker, c.askerDistance, c.users, now);
    std::optional<uint16_t> lender;
    if (index) lender = c.users[*index].id;
    EXPECT_EQ(lender, c.lender) << c.what;
  }
}

}  // namespace
}  // namespace qor::client
