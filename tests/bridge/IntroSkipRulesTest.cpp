#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "client/game/world/IntroSkipRules.h"
#include "shared/Log.h"

namespace qor::client {
namespace {

constexpr int64_t kMs = 1'000'000;
constexpr int64_t kFrame = 16 * kMs;

TEST(IntroSkipRules, WhichVideosAreRefusedAndWhichIsTheMenu) {
  struct Case {
    const char* file;
    bool refused, menu;
  };
  const Case cases[] = {
      {"logos.bik", true, false},
      {"C:\\game\\videos\\LOGOS.BIK", true, false},
      {"/videos/D3t.Bik", true, false},
      {"videos\\sub/menu2klogo.bik", true, false},
      {"logos.bik.old", false, false},
      {"mylogos.bik", false, false},
      {"videos/logos.bik/", false, false},
      {"d3t", false, false},
      {"videos\\MenuBackground_01.bik", false, true},
      {"menubackground", false, true},
      {"menubackgroun.bik", false, false},
      {"intro_menubackground.bik", false, false},
      {nullptr, false, false},
  };
  for (const Case& c : cases) {
    IntroSkip skip([] { return int64_t{5}; });
    EXPECT_EQ(skip.ShouldSkipVideo(c.file), c.refused) << (c.file ? c.file : "null");
    EXPECT_EQ(skip.IsMainMenuReached(), c.menu) << (c.file ? c.file : "null");
  }
  EXPECT_EQ(FileNamePart("a/b\\c.bik"), "c.bik");
  EXPECT_EQ(FileNamePart("c.bik"), "c.bik");
  EXPECT_EQ(FileNamePart("a\\"), "");
}

struct RecordingKeyboard : IAnyKeyKeyboard {
  bool inFront = true;
  std::vector<std::pair<int64_t, bool>> sent;  // (time, down)
  const int64_t* now = nullptr;
  bool GameWindowInFront() override { return inFront; }
  void SendSpace(bool down) override { sent.emplace_back(*now, down); }
};

struct Pump {
  int64_t now = 1000 * kMs;
  IntroSkip skip{[this] { return now; }};
  RecordingKeyboard keys;
  Pump() { keys.now = &now; }
  // Frames until `until` (exclusive).
  void RunTo(int64_t until) {
    for (; now < until; now += kFrame) skip.PressAnyKeyPump(keys);
  }
  std::vector<int64_t> Presses() const {
    std::vector<int64_t> out;
    for (const auto& [at, down] : keys.sent)
      if (down) out.push_back(at);
    return out;
  }
};

TEST(IntroSkipPump, IdleUntilALogoIsRefusedThenPressesOnceASecondAfterTheFirstSecondAndAHalf) {
  Pump p;
  p.RunTo(p.now + 5000 * kMs);
  EXPECT_TRUE(p.keys.sent.empty()) << "nothing refused yet";

  const int64_t skipped = p.now;
  ASSERT_TRUE(p.skip.ShouldSkipVideo("logos.bik"));
  p.RunTo(skipped + 1500 * kMs - 1);
  EXPECT_TRUE(p.keys.sent.empty()) << "before 1.5 s";
  p.RunTo(skipped + 4800 * kMs);
  const std::vector<int64_t> presses = p.Presses();
  ASSERT_EQ(presses.size(), 4u);
  EXPECT_LT(presses[0] - skipped - 1500 * kMs, kFrame);
  for (size_t i = 1; i < presses.size(); ++i) {
    EXPECT_GE(presses[i] - presses[i - 1], 1000 * kMs);
    EXPECT_LT(presses[i] - presses[i - 1], 1000 * kMs + kFrame);
  }
  // Every press is let go about 150 ms later, before the next one.
  ASSERT_EQ(p.keys.sent.size(), 8u);
  for (size_t i = 0; i < p.keys.sent.size(); i += 2) {
    EXPECT_TRUE(p.keys.sent[i].second);
    EXPECT_FALSE(p.keys.sent[i + 1].second);
    const int64_t held = p.keys.sent[i + 1].first - p.keys.sent[i].first;
    EXPECT_GE(held, 150 * kMs);
    EXPECT_LT(held, 150 * kMs + kFrame);
  }
}

TEST(IntroSkipPump, NoPressWhileAnotherWindowIsInFrontAndTheWaitStillCounts) {
  Pump p;
  const int64_t skipped = p.now;
  p.skip.ShouldSkipVideo("d3t.bik");
  p.keys.inFront = false;
  p.RunTo(skipped + 1600 * kMs);
  EXPECT_TRUE(p.keys.sent.empty());
  p.keys.inFront = true;
  p.RunTo(skipped + 2600 * kMs);
  ASSERT_EQ(p.Presses().size(), 1u);
  EXPECT_GE(p.Presses()[0], skipped + 2500 * kMs) << "the refused attempt's second is waited out";
}

TEST(IntroSkipPump, TheMenuEndsItAndAHeldKeyIsStillLetGo) {
  Pump p;
  const int64_t skipped = p.now;
  p.skip.ShouldSkipVideo("menu2klogo.bik");
  p.RunTo(skipped + 1550 * kMs);
  ASSERT_EQ(p.keys.sent.size(), 1u);
  EXPECT_FALSE(p.skip.ShouldSkipVideo("MenuBackground_01.bik"));
  p.RunTo(skipped + 10'000 * kMs);
  EXPECT_TRUE(p.skip.done());
  ASSERT_EQ(p.keys.sent.size(), 2u);
  EXPECT_FALSE(p.keys.sent[1].second);
  p.skip.ShouldSkipVideo("logos.bik");
  p.RunTo(p.now + 5000 * kMs);
  EXPECT_EQ(p.keys.sent.size(), 2u) << "done for good";
}

size_t GiveUpLines() {
  const std::vector<std::string> lines = GetRecentLogLines();
  return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
    return line.find("gave up skipping the \"press any key\" screen") != std::string::npos;
  }));
}

TEST(IntroSkipPump, EachRefusedLogoRestartsTheTimingAndItGivesUpOnce180SecondsAfterTheLast) {
  Pump p;
  p.skip.ShouldSkipVideo("logos.bik");
  p.RunTo(p.now + 1000 * kMs);
  const int64_t last = p.now;
  p.skip.ShouldSkipVideo("d3t.bik");
  p.RunTo(last + 1500 * kMs - 1);
  EXPECT_TRUE(p.keys.sent.empty()) << "the second logo restarted the 1.5 s";

  const size_t before = GiveUpLines();
  p.RunTo(last + 180'000 * kMs);
  EXPECT_FALSE(p.skip.done()) << "180 s exactly is not yet over";
  const size_t pressesIn180 = p.Presses().size();
  p.RunTo(last + 181'000 * kMs);
  EXPECT_TRUE(p.skip.done());
  EXPECT_EQ(GiveUpLines(), before + 1);
  EXPECT_LE(p.Presses().size(), pressesIn180 + 1);
  EXPECT_FALSE(p.keys.sent.back().second) << "the last press was let go";
}

}  // namespace
}  // namespace qor::client
