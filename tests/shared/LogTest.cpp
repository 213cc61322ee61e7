#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "shared/Log.h"
#include "tests/support/TempFolder.h"

namespace qor {
namespace {

std::vector<std::string> ReadLines(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string MessageOf(const std::string& line) { return line.size() > 13 ? line.substr(13) : ""; }

TEST(Log, LineFormat) {
  EXPECT_EQ(FormatLogLine(7, 5, 3, 9, "[launcher] hi"), "07:05:03.009 [launcher] hi\n");
  EXPECT_EQ(FormatLogLine(23, 59, 59, 999, ""), "23:59:59.999 \n");
  EXPECT_EQ(FormatLogLine(1, 2, 3, 4, "a\nb"), "01:02:03.004 a\nb\n");
}

TEST(Log, RingKeepsTheLastThousandLines) {
  for (int i = 0; i < 1001; ++i) LogFormat("[test] ring {}", i);
  const std::vector<std::string> lines = GetRecentLogLines();
  ASSERT_EQ(lines.size(), 1000u);
  EXPECT_EQ(MessageOf(lines.front()), "[test] ring 1");
  EXPECT_EQ(MessageOf(lines.back()), "[test] ring 1000");
  EXPECT_TRUE(std::regex_match(lines.back(), std::regex(R"(\d\d:\d\d:\d\d\.\d\d\d \[test\] ring 1000)")));
  EXPECT_EQ(GetRecentLogLines(2).size(), 2u);
}

TEST(Log, FileHoldsWholeLinesInRingOrderFromConcurrentLoggers) {
  test::TempFolder folder;
  const auto path = folder.path() / "qor_test.log";
  {
    std::ofstream old(path);
    old << "left from an earlier run\n";
  }
  Log("[test] before the file");
  OpenLogFile(path);
  OpenLogFile(folder.path() / "second.log");  // a second call changes nothing
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "second.log"));

  constexpr int kThreads = 8;
  constexpr int kLines = 100;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kLines; ++i) LogFormat("[test] thread {} line {} {}", t, i, std::string(40, 'a' + t));
    });
  }
  for (auto& thread : threads) thread.join();

  const std::vector<std::string> file = ReadLines(path);
  const std::vector<std::string> ring = GetRecentLogLines(kThreads * kLines);
  ASSERT_EQ(file.size(), static_cast<size_t>(kThreads * kLines));
  EXPECT_EQ(file, ring);
  std::vector<int> next(kThreads, 0);
  const std::regex shape(R"(\d\d:\d\d:\d\d\.\d\d\d \[test\] thread (\d) line (\d+) ([a-h]{40}))");
  for (const std::string& line : file) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, shape)) << line;
    const int t = std::stoi(m[1]);
    EXPECT_EQ(std::stoi(m[2]), next[static_cast<size_t>(t)]++);
    EXPECT_EQ(m[3].str(), std::string(40, static_cast<char>('a' + t)));
  }
}

}  // namespace
}  // namespace qor
