#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "client/runtime/overlay/OverlayRules.h"
#include "shared/TextLookup.h"

namespace qor::client {
namespace {

constexpr int64_t kMs = 1'000'000;

// A run of frames 100 ms apart, good or bad for a stretch each; the banner is read at the end.
struct BannerCase {
  const char* name;
  std::vector<std::pair<int64_t, bool>> stretches;  // milliseconds, good
  bool wanted;
  bool hiddenOnce;
};

class BannerTable : public ::testing::TestWithParam<BannerCase> {};

TEST_P(BannerTable, ShowsAndHidesOnItsTimings) {
  StatusBanner banner;
  int64_t now = 1000 * kMs;
  for (const auto& [ms, good] : GetParam().stretches) {
    for (int64_t t = 0; t <= ms; t += 100) {
      banner.Step(now, good, 0.1);
      now += 100 * kMs;
    }
    now -= 100 * kMs;  // stretches meet at one instant
  }
  EXPECT_EQ(banner.wanted(), GetParam().wanted);
  EXPECT_EQ(banner.hiddenOnce(), GetParam().hiddenOnce);
}

INSTANTIATE_TEST_SUITE_P(
    Timings, BannerTable,
    ::testing::Values(
        BannerCase{"GoodForLessThanTheHoldKeepsIt", {{1400, true}}, true, false},
        BannerCase{"GoodForTheHoldHidesIt", {{1500, true}}, false, true},
        BannerCase{"GoodAlmostLongEnoughThenBadKeepsIt", {{1400, true}, {200, false}}, true, false},
        BannerCase{"AfterTheFirstHideAShortDropDoesNotBringItBack", {{1500, true}, {2900, false}}, false, true},
        BannerCase{"AfterTheFirstHideThreeSecondsDoBringItBack", {{1500, true}, {3000, false}}, true, true},
        BannerCase{"BeforeAnyHideBadShowsAtOnce", {{100, false}}, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StatusBanner, FadesInSixTenthsOfASecondAndStopsAtTheTarget) {
  StatusBanner banner;
  int64_t now = 1000 * kMs;
  banner.Step(now, true, 0);
  now += 1500 * kMs;
  banner.Step(now, true, 0.3);
  EXPECT_NEAR(banner.alpha(), 0.5f, 1e-5f);
  banner.Step(now + 300 * kMs, true, 0.3);
  EXPECT_FLOAT_EQ(banner.alpha(), 0.0f);
  banner.Step(now + 400 * kMs, true, 5.0);
  EXPECT_FLOAT_EQ(banner.alpha(), 0.0f);
}

TEST(FormatByteCount, KilobytesRoundUpBelowAMebibyteThenMegabytes) {
  SetLanguage("en");
  const std::vector<std::pair<uint64_t, std::string>> table = {
      {0, "0 KB"},          {1, "1 KB"},         {1024, "1 KB"},      {1025, "2 KB"},
      {1048575, "1024 KB"}, {1048576, "1.0 MB"}, {1572864, "1.5 MB"}, {10 * 1048576ull + 1, "10.0 MB"}};
  for (const auto& [bytes, text] : table) EXPECT_EQ(FormatByteCount(bytes), text) << bytes;
  SetLanguage("fr");
  EXPECT_EQ(FormatByteCount(2048), "2 Ko");
  EXPECT_EQ(FormatByteCount(1048576), "1.0 Mo");
  SetLanguage("en");
}

struct TextCase {
  const char* name;
  StatusFacts facts;
  std::string title;
  std::string detail;
  float progress;
};

StatusFacts Facts(bool joined, bool ready) {
  StatusFacts f;
  f.joined = joined;
  f.ready = ready;
  f.serverHost = "play.example";
  f.port = 27015;
  return f;
}

std::vector<TextCase> TextCases() {
  std::vector<TextCase> cases;
  cases.push_back({"Connecting", Facts(false, false), "Connecting to the server", "play.example:27015", -1});
  StatusFacts lost = Facts(false, false);
  lost.hiddenOnce = true;
  cases.push_back({"Reconnecting", lost, "Connection lost, reconnecting", "play.example:27015", -1});
  StatusFacts silent = Facts(false, false);
  silent.notResponding = true;
  cases.push_back({"NotResponding", silent, "Connecting to the server",
                   "play.example:27015  \u00B7  the server is not responding, trying again", -1});
  StatusFacts refused = Facts(false, false);
  refused.rejected = true;
  refused.rejectionText = "server is full";
  refused.notResponding = true;
  cases.push_back({"Refused", refused, "The server refused the connection", "server is full", -1});
  StatusFacts refusedSilently = Facts(false, false);
  refusedSilently.rejected = true;  // a reason that was empty or did not read
  cases.push_back({"RefusedWithoutAReason", refusedSilently, "The server refused the connection", "", -1});
  cases.push_back({"LoadingBeforeTheCount", Facts(true, false), "Loading server resources", "", -1});
  StatusFacts bytes = Facts(true, false);
  bytes.progress = ResourceProgress{true, 1, 4, 512 * 1024, 2 * 1048576};
  cases.push_back({"LoadingByBytes", bytes, "Loading server resources", "1 of 4  \u00B7  512 KB of 2.0 MB", 0.25f});
  StatusFacts counted = Facts(true, false);
  counted.progress = ResourceProgress{true, 1, 2, 0, 0};
  cases.push_back({"LoadingWithoutBytesCountsResources", counted, "Loading server resources",
                   "1 of 2  \u00B7  0 KB of 0 KB", 0.5f});
  StatusFacts none = Facts(true, false);
  none.progress = ResourceProgress{true, 0, 0, 0, 0};
  cases.push_back({"NoResourcesAnnounced", none, "Loading server resources", "0 of 0  \u00B7  0 KB of 0 KB", 0.0f});
  StatusFacts loaded = Facts(true, true);
  loaded.progress = ResourceProgress{true, 3, 3, 3000, 3000};
  cases.push_back({"Loaded", loaded, "Loading the world", "server resources loaded: 3 (3 KB)", -1});
  StatusFacts alone;
  alone.singlePlayer = true;
  cases.push_back({"SinglePlayer", alone, "Loading the world", "", -1});
  return cases;
}

class StatusTextTable : public ::testing::TestWithParam<TextCase> {};

TEST_P(StatusTextTable, ChoosesTitleDetailAndBar) {
  SetLanguage("en");
  const StatusText text = ChooseStatusText(GetParam().facts);
  EXPECT_EQ(text.title, GetParam().title);
  EXPECT_EQ(text.detail, GetParam().detail);
  EXPECT_FLOAT_EQ(text.progress, GetParam().progress);
}

INSTANTIATE_TEST_SUITE_P(Situations, StatusTextTable, ::testing::ValuesIn(TextCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StatusText, RejectionReasonIsLocalised) {
  SetLanguage("de");
  StatusFacts refused = Facts(false, false);
  refused.rejected = true;
  refused.rejectionText = "server is full";
  EXPECT_EQ(ChooseStatusText(refused).detail, "der Server ist voll");
  SetLanguage("en");
}

TEST(StatusDots, CycleFourStepsAboutTwoAndAHalfTimesASecond) {
  const std::vector<std::pair<double, int>> table = {{0.0, 0}, {0.39, 0}, {0.4, 1}, {0.8, 2},
                                                     {1.2, 3}, {1.6, 0},  {2.0, 1}, {100.4, 3}};
  for (const auto& [seconds, dots] : table) EXPECT_EQ(StatusDotCount(seconds), dots) << seconds;
}

}  // namespace
}  // namespace qor::client
