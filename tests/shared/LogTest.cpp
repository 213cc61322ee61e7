#include <gtest/gtest.h>

#include <cctype>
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

std::string Repeat(const std::string& text, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += text;
  return out;
}

TEST(Log, LineFormat) {
  EXPECT_EQ(FormatLogLine(7, 5, 3, 9, "[launcher] hi"), "07:05:03.009 [launcher] hi\n");
  EXPECT_EQ(FormatLogLine(23, 59, 59, 999, ""), "23:59:59.999 \n");
}

// Text from a server or a script, and what the line holds of it.
struct Hostile {
  std::string message;
  std::string written;
};

const std::vector<Hostile>& HostileMessages() {
  using namespace std::string_literals;
  static const std::vector<Hostile> cases = {
      {"bye\n12:00:00.000 [crash] exception C0000005", "bye\n    12:00:00.000 [crash] exception C0000005"},
      {"a\rb", "a\n    b"},  // a lone CR ends a line in Notepad
      {"a\r\nb\n", "a\n    b\n    "},
      {"\n\n", "\n    \n    "},
      {"nul\0x"s, "nul\\x00x"},
      {"\x1b[2Jclear\x7f\x08", "\\x1B[2Jclear\\x7F\\x08"},
      {"\v\f\x1c", "\\x0B\\x0C\\x1C"},
      {"next\xc2\x85line\xe2\x80\xa8sep\xe2\x80\xa9para", "next\\u0085line\\u2028sep\\u2029para"},
      // The direction marks that turn the rest of a line around; their neighbours stay as they are.
      {"nick\xe2\x80\xae)cod\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad",
       "nick\\u202E)cod\\u202A\\u202B\\u202C\\u202D"},
      {"\xe2\x81\xa6"
       "a\xe2\x81\xa7"
       "b\xe2\x81\xa8"
       "c\xe2\x81\xa9",
       "\\u2066a\\u2067b\\u2068c\\u2069"},
      {"\xe2\x80\xa7\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa", "\xe2\x80\xa7\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa"},
      {"1\tnil\ttrue", "1\tnil\ttrue"},
      {"Привет, €\xf0\x9f\x98\x80", "Привет, €\xf0\x9f\x98\x80"},
      // Broken UTF-8 that a lenient reader takes for a line break: overlong LF, CR and NEL, NEL in Latin-1.
      {"a\xc0\x8a\xc1\x8d\xe0\x80\x8a\xe0\x82\x85\xf0\x80\x80\x8a\x85z",
       "a\\xC0\\x8A\\xC1\\x8D\\xE0\\x80\\x8A\\xE0\\x82\\x85\\xF0\\x80\\x80\\x8A\\x85z"},
      {"\xff\xc3 \xed\xa0\x80\xf4\x90\x80\x80\xe2\x82", "\\xFF\\xC3 \\xED\\xA0\\x80\\xF4\\x90\\x80\\x80\\xE2\\x82"},
  };
  return cases;
}

TEST(Log, NoByteOfAMessageCanStartALineOfItsOwn) {
  for (const Hostile& c : HostileMessages()) {
    SCOPED_TRACE(c.written);
    EXPECT_EQ(FormatLogLine(1, 2, 3, 4, c.message), "01:02:03.004 " + c.written + "\n");
    Log(c.message);
    EXPECT_EQ(MessageOf(GetRecentLogLines(1).at(0)), c.written) << "the ring holds the line as written";
    LogFromFault(c.message);
    EXPECT_EQ(MessageOf(GetRecentLogLines(1).at(0)), c.written) << "a line from a fault follows the same rule";
  }
}

TEST(Log, ALongMessageIsCutAtACharacterBoundaryWithAMark) {
  const size_t limit = kLogMessageLimit;
  struct Case {
    std::string message;
    std::string written;
  };
  const std::string a(limit - 1, 'a');
  const Case cases[] = {
      {std::string(limit, 'x'), std::string(limit, 'x')},
      {std::string(limit + 1, 'x'), fmt::format("{} [cut: {} of {} bytes]", std::string(limit, 'x'), limit, limit + 1)},
      {a + "é", fmt::format("{} [cut: {} of {} bytes]", a, limit - 1, limit + 1)},
      {a + "€", fmt::format("{} [cut: {} of {} bytes]", a, limit - 1, limit + 2)},
      {a + "\n", fmt::format("{} [cut: {} of {} bytes]", a, limit - 1, limit)},
      {a + "\x01", fmt::format("{} [cut: {} of {} bytes]", a, limit - 1, limit)},
      {std::string(limit / 4, '\x01') + "z",
       fmt::format("{} [cut: {} of {} bytes]", Repeat("\\x01", limit / 4), limit / 4, limit / 4 + 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message.size());
    EXPECT_EQ(FormatLogLine(0, 0, 0, 0, c.message), "00:00:00.000 " + c.written + "\n");
  }

  const std::string huge(50'000'000, 'x');
  Log(huge);
  const std::string line = GetRecentLogLines(1).at(0);
  EXPECT_EQ(MessageOf(line), fmt::format("{} [cut: {} of 50000000 bytes]", std::string(limit, 'x'), limit));
  LogFromFault(huge);
  EXPECT_EQ(
      MessageOf(GetRecentLogLines(1).at(0)),
      fmt::format("{} [cut: {} of 50000000 bytes]", std::string(kFaultLogMessageLimit, 'x'), kFaultLogMessageLimit))
      << "a line from a fault is built on the stack, to a smaller bound";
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

bool HasStamp(const std::string& line) {
  constexpr std::string_view kShape = "00:00:00.000 ";
  if (line.size() < kShape.size()) return false;
  for (size_t i = 0; i < kShape.size(); ++i)
    if (kShape[i] == '0' ? !std::isdigit(static_cast<unsigned char>(line[i])) : line[i] != kShape[i]) return false;
  return true;
}

// The file's lines put back together: each starts with its stamp, or continues the one above, indented.
std::vector<std::string> ReadRecords(const std::filesystem::path& path) {
  const std::string indent(kLogContinuation.substr(1));
  std::vector<std::string> records;
  for (const std::string& line : ReadLines(path)) {
    if (HasStamp(line)) {
      records.push_back(line);
    } else {
      EXPECT_TRUE(line.starts_with(indent) && !records.empty()) << "a line of its own: " << line;
      if (!records.empty()) records.back() += "\n" + line;
    }
  }
  return records;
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
  Log(std::string(50'000'000, 'x'));

  constexpr int kThreads = 8;
  constexpr int kLines = 60;  // both lines of each round fit the ring
  const std::vector<Hostile>& hostile = HostileMessages();
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &hostile] {
      for (int i = 0; i < kLines; ++i) {
        LogFormat("[test] thread {} line {} {}", t, i, std::string(40, 'a' + t));
        Log(hostile[static_cast<size_t>(i) % hostile.size()].message);
      }
    });
  }
  for (auto& thread : threads) thread.join();

  EXPECT_LT(std::filesystem::file_size(path), 300'000u) << "the long message is cut in the file too";
  const std::vector<std::string> file = ReadRecords(path);
  const std::vector<std::string> ring = GetRecentLogLines(1 + 2 * kThreads * kLines);
  ASSERT_EQ(file.size(), static_cast<size_t>(1 + 2 * kThreads * kLines));
  EXPECT_EQ(file, ring);
  std::vector<int> next(kThreads, 0);
  const std::regex shape(R"(\d\d:\d\d:\d\d\.\d\d\d \[test\] thread (\d) line (\d+) ([a-h]{40}))");
  for (const std::string& line : file) {
    std::smatch m;
    if (!std::regex_match(line, m, shape)) continue;
    const int t = std::stoi(m[1]);
    EXPECT_EQ(std::stoi(m[2]), next[static_cast<size_t>(t)]++);
    EXPECT_EQ(m[3].str(), std::string(40, static_cast<char>('a' + t)));
  }
  EXPECT_EQ(next, std::vector<int>(kThreads, kLines));
}

}  // namespace
}  // namespace qor
