#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "client/game/CharacterAccess.h"
#include "client/game/EngineAccess.h"
#include "client/game/EngineGuard.h"

namespace qor::client {
namespace {

volatile uintptr_t g_bad = 0x10;

TEST(EngineGuard, FaultEndsTheBodyWithFalseAndKeepsEarlierWrites) {
  int written = 0;
  bool after = false;
  EXPECT_FALSE(Guarded([&] {
    written = 1;
    *reinterpret_cast<volatile int*>(g_bad) = 5;
    after = true;
  }));
  EXPECT_EQ(written, 1);
  EXPECT_FALSE(after);
  EXPECT_EQ(EngineGuardDepth(), 0);
  EXPECT_TRUE(Guarded([&] { written = 2; }));
  EXPECT_EQ(written, 2);
}

TEST(EngineGuard, NestedGuardsRecoverAtTheInnermostAndCountDepth) {
  int depthInside = 0;
  bool innerResult = true;
  const bool outer = Guarded([&] {
    innerResult = Guarded([&] {
      depthInside = EngineGuardDepth();
      volatile int zero = 0;
      *reinterpret_cast<volatile int*>(g_bad + zero) = 1;
    });
  });
  EXPECT_TRUE(outer);
  EXPECT_FALSE(innerResult);
  EXPECT_EQ(depthInside, 2);
  EXPECT_EQ(EngineGuardDepth(), 0);
}

TEST(EngineGuard, FaultsOnSeveralThreadsAtOnce) {
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) {
        uintptr_t out = 0;
        if (!SafeReadPtr(g_bad + i, out)) ++failures;
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures.load(), 800);
}

TEST(EngineGuard, CxxExceptionsInsideTheBodyReachTheirOwnCatch) {
  // A C++ throw passes through the vectored handler as an exception too; it is not a fault.
  bool caught = false;
  EXPECT_TRUE(Guarded([&] {
    try {
      throw 7;
    } catch (int) {
      caught = true;
    }
  }));
  EXPECT_TRUE(caught);
}

TEST(GuardedReads, FailureValuesOnUnreadableMemory) {
  uint8_t b = 9;
  EXPECT_FALSE(SafeRead8(g_bad, b));
  EXPECT_EQ(b, 9);
  EXPECT_EQ(ReadPtrOrNull(g_bad), 0u);
  EXPECT_EQ(GetEntityFlags(reinterpret_cast<void*>(g_bad)), 0u);
  EXPECT_EQ(GetEntityFrame(reinterpret_cast<void*>(g_bad)), nullptr);
  float m[12];
  EXPECT_FALSE(ReadEntityMatrix(reinterpret_cast<void*>(g_bad), m));
  EXPECT_FALSE(ReadEntityMatrix(nullptr, m));
}

TEST(GuardedReads, GameTextIsBoundedAndFaultSafe) {
  std::string out = "keep";
  EXPECT_FALSE(SafeReadCString(reinterpret_cast<const char*>(g_bad), 64, out));
  EXPECT_FALSE(SafeReadCString(nullptr, 64, out));
  EXPECT_EQ(out, "keep");
  const char text[] = "Joe";
  EXPECT_TRUE(SafeReadCString(text, 64, out));
  EXPECT_EQ(out, "Joe");
  const char unterminated[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
  EXPECT_FALSE(SafeReadCString(unterminated, 4, out));
}

TEST(GuardedCalls, CharacterAccessGivesItsFailureValueOnABadCharacter) {
  void* bad = reinterpret_cast<void*>(g_bad);
  GameHandle handle;
  EXPECT_EQ(GetBehaviourObject(bad), nullptr);
  EXPECT_EQ(GetBehaviourState(bad), nullptr);
  EXPECT_EQ(GetSelectedWeapon(bad), 0u);
  EXPECT_EQ(GetWalkStyleIndex(bad), -1);
  EXPECT_EQ(SetWalkStyle(bad, "x"), -1);
  EXPECT_TRUE(IsAnimationDone(bad)) << "done also on a fault";
  EXPECT_FALSE(IsCommandActive(bad));
  EXPECT_FALSE(CarCommand(bad, nullptr, 0, true, true));
  EXPECT_FALSE(SelectWeaponInHand(bad, 2));
  EXPECT_FALSE(StartFistFight(bad, 1));
  EXPECT_FALSE(PlayFistFightMove(bad, 1, 1.0f));
  EXPECT_FALSE(PlayAnimation(bad, "idle", true, handle));
  EXPECT_FALSE(StopAnimation(bad));
  EXPECT_FALSE(GiveCharacterCommand(bad, 1, bad));
  EXPECT_FALSE(IsCharacterBusy(bad));
  EXPECT_EQ(LocalPlayerId(), 0u);
  EXPECT_EQ(LocalPlayerEntity(), nullptr);
}

}  // namespace
}  // namespace qor::client
