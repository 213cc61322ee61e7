// The log file's budget for the run, on a real file. A program of its own: the file is opened once a process.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "shared/Log.h"
#include "tests/support/TempFolder.h"

namespace qor {
namespace {

// Opens the log file with a budget, or says the process did so already (ctest runs each case in a process of its own).
bool OpenOnce(const std::filesystem::path& path, uint64_t budget) {
  static bool opened = false;
  if (opened) return false;
  opened = true;
  OpenLogFile(path, budget);
  return true;
}

std::vector<std::string> ReadLines(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(LogFileBudget, PastItTheFileSaysSoOnceAndTakesNothingMoreWhileTheRingGoesOn) {
  test::TempFolder folder;
  const auto path = folder.path() / "qor_client.log";
  constexpr uint64_t kBudget = 64 * 1024;
  if (!OpenOnce(path, kBudget)) GTEST_SKIP() << "this process opened its log file already";
  const uint64_t start = GetLogLinesSince(~uint64_t{0}).total;

  // A script printing long lines without end, and a fault's lines among them.
  const std::string text(4000, 'p');
  for (int i = 0; i < 100; ++i) {
    LogFormat("[script:flood] {} {}", i, text);
    if (i % 10 == 5) LogFormatFromFault("[crash] fault {}", i);
  }
  const uint64_t size = std::filesystem::file_size(path);
  EXPECT_LE(size, kBudget);
  EXPECT_GT(size, kBudget - 2 * (text.size() + 64)) << "the budget is used, not left half empty";

  const std::vector<std::string> lines = ReadLines(path);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines.back().substr(13), kLogFileFullLine);
  const std::vector<std::string> ring = GetLogLinesSince(start).lines;
  ASSERT_EQ(ring.size(), 110u) << "the ring has every line";
  // The file holds the first lines, each whole, as the ring has them.
  for (size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_EQ(lines[i], ring[i]);

  Log("[client] a short line after the budget");
  LogFromFault("[crash] a short fault line after the budget");
  EXPECT_EQ(std::filesystem::file_size(path), size) << "nothing more, however short";
  EXPECT_EQ(GetRecentLogLines(1).at(0).substr(13), "[crash] a short fault line after the budget");
}

// A fault's line is the first that finds no room (a crash report, and the process ends after it): the file says it
// is full at once, not only with a later line that may never come.
TEST(LogFileBudget, AFaultsLineThatFindsNoRoomLeavesTheLineThatSaysSo) {
  test::TempFolder folder;
  const auto path = folder.path() / "qor_client.log";
  constexpr uint64_t kBudget = 4096;
  if (!OpenOnce(path, kBudget)) GTEST_SKIP() << "this process opened its log file already";
  Log(std::string(kBudget - 600, 'a'));
  LogFromFault("[crash] " + std::string(kBudget / 2, 'c'));
  const std::vector<std::string> lines = ReadLines(path);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].substr(13), std::string(kBudget - 600, 'a'));
  EXPECT_EQ(lines[1].substr(13), kLogFileFullLine);
  const uint64_t size = std::filesystem::file_size(path);
  Log("[client] later");
  EXPECT_EQ(std::filesystem::file_size(path), size) << "said once";
}

}  // namespace
}  // namespace qor
