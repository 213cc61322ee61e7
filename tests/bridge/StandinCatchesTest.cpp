// The stand-in refuses what the game would fault on: calls on the wrong object or with the wrong words, handles
// kept in one word, and fields read at the wrong offset.

#include <cstring>

#include "client/game/GameCall.h"
#include "client/game/engine/CarAccess.h"
#include "client/game/engine/CharacterAccess.h"
#include "client/game/engine/EngineAccess.h"
#include "client/game/engine/EngineGuard.h"
#include "client/game/engine/GameOffsets.h"
#include "client/game/engine/ModelAccess.h"
#include "tests/bridge/StandinFixture.h"

namespace qor::test {
namespace {

namespace offsets = client::offsets;
using client::CallGame;
using client::Guarded;

constexpr uintptr_t kPoisonWord = 0xDBDBDBDBDBDBDBDBull;

class StandinCatchesTest : public StandinTest {
 protected:
  uintptr_t Address(const void* p) { return reinterpret_cast<uintptr_t>(p); }
};

TEST_F(StandinCatchesTest, AModelRequestGoesToTheManagerObjectItself) {
  MakeGame();
  // The word stored where the manager lives is no manager.
  void* notTheManager = *client::GameAddress<void*>(offsets::kModelManager);
  EXPECT_FALSE(
      Guarded([&] { CallGame<void*>(offsets::kRequestModelInSlot, notTheManager, "/sds/player/vitpra.sds", 9); }));
  EXPECT_TRUE(standin->LogHas("fault: model request off the model manager"));
  EXPECT_NE(client::RequestModel("/sds/player/vitpra.sds"), nullptr);
  EXPECT_TRUE(standin->LogHas("RequestModel /sds/player/vitpra.sds in slot type 9"));
  expectedFaults = 1;
}

TEST_F(StandinCatchesTest, CallsOnTheWrongObjectAreRefusedAndTheRightOnesAccepted) {
  MakeGame();
  uint8_t* henry = standin->NewEntity(14, "Henry");
  void* controller = reinterpret_cast<void*>(client::ReadPtrOrNull(Address(henry) + 0xF8));
  ASSERT_NE(controller, nullptr);
  alignas(16) uint8_t notAnEntity[0x200] = {};
  alignas(16) uint8_t notACommand[0x70] = {};
  *reinterpret_cast<int32_t*>(notACommand + 8) = 1;
  void* move = client::NewMoveCommand();
  ASSERT_NE(move, nullptr);
  GameHandle handle;
  const struct {
    const char* what;
    bool wrong;
    bool right;
  } cases[] = {
      {"activate", client::ActivateEntity(notAnEntity), client::ActivateEntity(henry)},
      {"command", client::GiveCharacterCommand(henry, 1, notACommand), client::GiveCharacterCommand(henry, 1, move)},
      {"fight ability on the entity, not its behaviour",
       Guarded([&] { CallGame<void>(offsets::kSetFightAbility, henry, 1, 1); }), client::SetFightAbility(henry, 1, 1)},
      {"busy check on the controller, not its +0x70",
       Guarded([&] { CallGame<bool>(offsets::kIsCharacterBusy, controller); }), !client::IsCharacterBusy(henry)},
      {"animation on the entity", Guarded([&] {
         GameHandle out;
         CallGame<uintptr_t>(offsets::kPlayAnimation, henry, &out, "idle", 0u, 0, 0, 0, 0.3f, 0.3f);
       }),
       client::PlayAnimation(henry, "idle", false, handle)},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(c.wrong) << c.what;
    EXPECT_TRUE(c.right) << c.what;
  }
  EXPECT_TRUE(handle.IsSet());
  expectedFaults = static_cast<int>(std::size(cases));
}

TEST_F(StandinCatchesTest, HandlesAreTwoWordsAndOnlyTheirSlotReleasesThem) {
  MakeGame();
  void* screen = CallGame<void*>(offsets::kScreenGetter);
  uintptr_t slot[3] = {0, 0, 0x5A5A};
  ASSERT_TRUE(Guarded([&] { CallGame<void>(offsets::kScreenFade, screen, slot, 1.0f, true); }));
  EXPECT_NE(slot[0], 0u);
  EXPECT_NE(slot[1], 0u);
  EXPECT_EQ(slot[2], 0x5A5Au) << "two words, no more";

  // Kept in one word: neither the word itself nor a slot missing its second word releases it.
  EXPECT_FALSE(Guarded([&] { CallGame<void>(offsets::kReleaseHandle, slot[0]); }));
  uintptr_t oneWord[2] = {slot[0], 0};
  EXPECT_FALSE(Guarded([&] { CallGame<void>(offsets::kReleaseHandle, oneWord); }));
  EXPECT_FALSE(standin->LogHas("ReleaseHandle 1"));

  GameHandle handle;
  std::memcpy(handle.words, slot, sizeof handle.words);
  client::ReleaseHandle(handle);
  EXPECT_TRUE(standin->LogHas("ReleaseHandle 1"));
  EXPECT_FALSE(handle.IsSet());
  client::ReleaseHandle(handle);  // an empty handle is not the game's business

  // The bridge's own fade: the game's handle comes back whole and goes back at once.
  EXPECT_TRUE(client::FadeScreen(1.0f, true));
  EXPECT_TRUE(standin->LogHas("ReleaseHandle 2"));
  expectedFaults = 1;  // the one-word slot; the bare word faults on its own
}

// The game frees what its entity table deletes and what it destroys: every later call on such an entity is a use
// of freed memory.
TEST_F(StandinCatchesTest, AnEntityTheGameFreedIsGoneForEveryLaterCall) {
  MakeGame();
  uint8_t* deleted = standin->NewEntity(14, "Henry");
  uint8_t* destroyed = standin->NewEntity(14, "Hunter");
  uint8_t* car = standin->TrafficCar("smith_v8", 10, 0, 0);
  void* both[] = {deleted, car};
  ASSERT_EQ(client::DeleteGameEntities(both, 2, nullptr), 2);
  ASSERT_TRUE(client::DestroyEntity(destroyed));
  const struct {
    const char* what;
    bool done;
  } later[] = {
      {"deactivating a deleted character", client::DeactivateEntity(deleted)},
      {"destroying a deleted character", client::DestroyEntity(deleted)},
      {"moving a deleted car", client::SetPosition(car, Vec3{1, 2, 3})},
      {"turning a destroyed character", client::SetDirection(destroyed, Vec3{0, 1, 0})},
      {"destroying a character twice", client::DestroyEntity(destroyed)},
  };
  for (const auto& c : later) EXPECT_FALSE(c.done) << c.what;
  EXPECT_EQ(client::DeleteGameEntities(both, 1, nullptr), -1) << "deleting it again";
  EXPECT_TRUE(standin->LogHas("fault: DeactivateEntity of no entity"));
  EXPECT_TRUE(standin->LogHas("fault: car SetPosition arguments"));
  expectedFaults = static_cast<int>(std::size(later)) + 1;
}

// The game's own update reads every seat and every character's car, and its allocator hands freed memory out
// again at once: an entity that ended with someone in it, or in something, faults the next tick.
TEST_F(StandinCatchesTest, ASeatOrACharactersCarThatNamesAnEndedEntityFaultsTheNextTick) {
  MakeGame();
  const struct {
    const char* ends;  // "car" or "character"
    bool throughTable;
    const char* fault;
  } cases[] = {
      {"car", true, "fault: character update: +0x80 names an ended car"},
      {"car", false, "fault: character update: +0x80 names an ended car"},
      {"character", true, "fault: car update: seat 0 holds an ended character"},
      {"character", false, "fault: car update: seat 0 holds an ended character"},
  };
  int faults = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.ends) + (c.throughTable ? " deleted" : " destroyed"));
    uint8_t* henry = standin->NewEntity(14, "Henry");
    uint8_t* car = standin->TrafficCar("smith_v8", 10, 0, 0);
    standin->SeatInCar(henry, car, 0);
    standin->LogicTick();
    ASSERT_EQ(standin->Faults(), faults) << "seated alive";
    void* ending = std::string(c.ends) == "car" ? static_cast<void*>(car) : henry;
    ASSERT_TRUE(c.throughTable ? client::DeleteGameEntities(&ending, 1, nullptr) == 1 : client::DestroyEntity(ending));
    standin->LogicTick();
    EXPECT_EQ(standin->Faults(), ++faults);
    EXPECT_TRUE(standin->LogHas(c.fault));
    // What ended is made again at its address.
    uint8_t* next =
        std::string(c.ends) == "car" ? standin->TrafficCar("smith_v8", 0, 0, 0) : standin->NewEntity(14, "");
    EXPECT_EQ(next, ending);
    // Tidy up so that the next case starts clean: the survivor goes too.
    void* rest[] = {std::string(c.ends) == "car" ? static_cast<void*>(henry) : car, next};
    standin::At<uint8_t*>(henry, 0x80) = nullptr;
    for (void* e : rest) client::DestroyEntity(e);
    standin->LogicTick();
    ASSERT_EQ(standin->Faults(), faults) << "nothing seated any more";
  }
  expectedFaults = faults;
}

TEST_F(StandinCatchesTest, AFieldReadAtTheWrongOffsetFindsGarbageNotZero) {
  MakeGame();
  uint8_t* henry = standin->NewEntity(14, "Henry");
  EXPECT_EQ(client::GetSelectedWeapon(henry), 0u);
  EXPECT_EQ(client::ReadPtrOrNull(Address(henry) + 0x80), 0u) << "on foot";
  // One word off the inventory, the behaviour object and the car: no plausible null, and nothing to follow.
  for (uintptr_t wrong : {0x100u, 0xE8u, 0x88u}) {
    const uintptr_t word = client::ReadPtrOrNull(Address(henry) + wrong);
    EXPECT_EQ(word, kPoisonWord) << std::hex << wrong;
    uint32_t value = 0;
    EXPECT_FALSE(client::SafeRead32(word + 0x58, &value)) << std::hex << wrong;
  }
  float health = 0;
  ASSERT_TRUE(client::SafeRead32(Address(henry) + 0x14C, &health));
  EXPECT_LT(health, -1e15f) << "next to the raw health";
}

}  // namespace
}  // namespace qor::test
