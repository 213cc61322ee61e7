// What `print` puts together of a huge text: the log keeps its first kLogMessageLimit bytes, so a script printing
// a 16 MiB string gets no 16 MiB copy of it (nor two), and the line still tells the whole text's size. A program of
// its own: it counts the program's allocations.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "tests/scripts/ScriptHostFixture.h"

namespace {

std::atomic<bool> g_watching{false};
std::atomic<size_t> g_largest{0};

}  // namespace

// The replacements take from malloc and give back to it; the compiler cannot see that they pair.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size) {
  if (g_watching) {
    size_t largest = g_largest;
    while (size > largest && !g_largest.compare_exchange_weak(largest, size)) {
    }
  }
  if (void* p = std::malloc(size > 0 ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace qor::test {
namespace {

TEST_F(ScriptHostTest, PrintPutsTogetherOnlyWhatTheLogKeeps) {
  // Two-byte characters, so that the log's cut falls inside one.
  Start("p", R"(big = string.rep("\xC3\xA9", 8 << 20))");
  MarkLog();
  lua_State* L = scripts_.FindRunning("p")->lua;
  g_largest = 0;
  g_watching = true;
  const bool ran = luaL_dostring(L, "print(big, 1, big)") == LUA_OK;
  g_watching = false;
  ASSERT_TRUE(ran);
  EXPECT_LT(g_largest, size_t{64} << 10) << "the largest allocation while printing";

  const std::string big = Eval("p", "big");
  const std::string whole = FormatLogLine(0, 0, 0, 0, "[script:p] " + big + "\t1\t" + big);
  const std::vector<std::string> lines = LoggedLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(13), whole.substr(13, whole.size() - 14)) << "the line the whole text makes";
  EXPECT_NE(lines[0].find(" [cut: 4095 of 33554446 bytes]"), std::string::npos) << lines[0].substr(4000);
}

}  // namespace
}  // namespace qor::test
