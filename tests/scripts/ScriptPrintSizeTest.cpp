// What `print` puts together of a huge text: the log keeps its first kLogMessageLimit bytes, so a script printing
// a 16 MiB string gets no 16 MiB copy of it (nor two), and the line still tells the whole text's size. A program of
// its own: it watches the program's allocations.

#include <gtest/gtest.h>

#include <string>

#include "tests/scripts/ScriptHostFixture.h"
#include "tests/support/LargestAllocation.h"

namespace qor::test {
namespace {

TEST_F(ScriptHostTest, PrintPutsTogetherOnlyWhatTheLogKeeps) {
  // Two-byte characters, so that the log's cut falls inside one.
  Start("p", R"(big = string.rep("\xC3\xA9", 8 << 20))");
  MarkLog();
  lua_State* L = scripts_.FindRunning("p")->lua;
  {
    const LargestAllocation watch;
    ASSERT_EQ(luaL_dostring(L, "print(big, 1, big)"), LUA_OK);
    EXPECT_LT(watch.bytes(), size_t{64} << 10) << "the largest allocation while printing";
  }

  const std::string big = Eval("p", "big");
  const std::string whole = FormatLogLine(0, 0, 0, 0, "[script:p] " + big + "\t1\t" + big);
  const std::vector<std::string> lines = LoggedLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(13), whole.substr(13, whole.size() - 14)) << "the line the whole text makes";
  EXPECT_NE(lines[0].find(" [cut: 4095 of 33554446 bytes]"), std::string::npos) << lines[0].substr(4000);
}

}  // namespace
}  // namespace qor::test
