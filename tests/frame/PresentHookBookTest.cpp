#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "client/runtime/frame/DxgiHooks.h"

namespace qor::client {
namespace {

using Result = PresentHookOutcome::Result;

struct Step {
  PresentKind kind;
  uintptr_t address;
  bool hookWorks;
  Result expected;
  int number;  // expected detour number; -1 when none
};

struct Case {
  const char* name;
  std::vector<Step> steps;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

constexpr auto P = PresentKind::Present;
constexpr auto P1 = PresentKind::Present1;

class PresentHookBookTable : public ::testing::TestWithParam<Case> {};

TEST_P(PresentHookBookTable, HooksEachAddressOnceWithItsOwnDetour) {
  PresentHookBook book;
  int index = 0;
  for (const Step& step : GetParam().steps) {
    std::vector<int> asked;
    const PresentHookOutcome outcome = book.HookOnce(step.kind, step.address, [&](int number) {
      asked.push_back(number);
      return step.hookWorks;
    });
    SCOPED_TRACE(::testing::Message() << "step " << index++);
    EXPECT_EQ(outcome.result, step.expected);
    EXPECT_EQ(outcome.number, step.number);
    // The hook is asked for exactly when a detour number is handed out.
    if (step.number >= 0) {
      EXPECT_EQ(asked, std::vector<int>{step.number});
    } else {
      EXPECT_TRUE(asked.empty());
    }
    EXPECT_EQ(book.Contains(step.address), step.expected == Result::Hooked || step.expected == Result::AlreadyHooked);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, PresentHookBookTable,
    ::testing::Values(Case{"PresentSharedByTwoSwapChains",
                           {{P, 0x1000, true, Result::Hooked, 0}, {P, 0x1000, true, Result::AlreadyHooked, -1}}},
                      Case{"FifthDistinctPresentRefused",
                           {{P, 0x1000, true, Result::Hooked, 0},
                            {P, 0x2000, true, Result::Hooked, 1},
                            {P, 0x3000, true, Result::Hooked, 2},
                            {P, 0x4000, true, Result::Hooked, 3},
                            {P, 0x5000, true, Result::Refused, -1},
                            {P, 0x2000, true, Result::AlreadyHooked, -1}}},
                      Case{"PresentAndPresent1CountApart",
                           {{P, 0x1000, true, Result::Hooked, 0},
                            {P1, 0x1100, true, Result::Hooked, 0},
                            {P1, 0x1200, true, Result::Hooked, 1},
                            {P, 0x2000, true, Result::Hooked, 1}}},
                      Case{"FailedHookSpendsItsNumber",
                           {{P, 0x1000, false, Result::Failed, 0},
                            {P, 0x1000, true, Result::Hooked, 1},
                            {P, 0x2000, false, Result::Failed, 2},
                            {P, 0x3000, false, Result::Failed, 3},
                            {P, 0x4000, true, Result::Refused, -1}}},
                      Case{"AddressInTableSkipsEitherKind",
                           {{P, 0x1000, true, Result::Hooked, 0}, {P1, 0x1000, true, Result::AlreadyHooked, -1}}},
                      // Every detour of both kinds in use: the table still knows each address, the first too.
                      Case{"EightHooksAreAllRemembered",
                           {{P, 0x1, true, Result::Hooked, 0},
                            {P, 0x2, true, Result::Hooked, 1},
                            {P, 0x3, true, Result::Hooked, 2},
                            {P, 0x4, true, Result::Hooked, 3},
                            {P1, 0x5, true, Result::Hooked, 0},
                            {P1, 0x6, true, Result::Hooked, 1},
                            {P1, 0x7, true, Result::Hooked, 2},
                            {P1, 0x8, true, Result::Hooked, 3},
                            {P, 0x1, true, Result::AlreadyHooked, -1},
                            {P1, 0x4, true, Result::AlreadyHooked, -1},
                            {P, 0x8, true, Result::AlreadyHooked, -1}}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Swap chains made on several threads at once never share a detour, and no address is hooked twice.
TEST(PresentHookBook, ConcurrentSwapChainsGetDistinctDetours) {
  PresentHookBook book;
  std::mutex lock;
  std::vector<std::pair<int, uintptr_t>> hooks;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 50; ++round) {
        const uintptr_t address = 0x1000 * static_cast<uintptr_t>(1 + (t + round) % 3);
        book.HookOnce(P, address, [&](int number) {
          std::this_thread::yield();
          std::lock_guard<std::mutex> hold(lock);
          hooks.emplace_back(number, address);
          return true;
        });
      }
    });
  }
  for (auto& thread : threads) thread.join();
  ASSERT_EQ(hooks.size(), 3u);
  std::set<int> numbers;
  std::set<uintptr_t> addresses;
  for (const auto& [number, address] : hooks) {
    numbers.insert(number);
    addresses.insert(address);
  }
  EXPECT_EQ(numbers, (std::set<int>{0, 1, 2}));
  EXPECT_EQ(addresses.size(), 3u);
}

}  // namespace
}  // namespace qor::client
