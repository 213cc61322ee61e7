// A script that prints past the log file's budget, from a coroutine and from finalizers: the file keeps its budget
// and says so once, and every line still reaches the ring whole and escaped. In the print program: it opens the log
// file, which a process does once.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/scripts/ScriptHostFixture.h"
#include "tests/support/TempFolder.h"

namespace qor::test {
namespace {

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(ScriptHostTest, PrintPastTheFileBudgetFromACoroutineAndAFinalizer) {
  TempFolder folder;
  const auto path = folder.path() / "qor_client.log";
  constexpr uint64_t kBudget = 16 * 1024;
  OpenLogFile(path, kBudget);
  MarkLog();
  Start("flood", R"(
    local line = string.rep("x", 4000)
    for i = 1, 8 do print(i, line) end
    local co = coroutine.wrap(function()
      print("from\0the\ncoroutine")
      coroutine.yield()
      print("again\r\n")
    end)
    co()
    setmetatable({}, {__gc = function() print("collected\0", 1) end})
    collectgarbage()
    co()
    -- When the state closes the script API is off: this one prints nothing.
    kept = setmetatable({}, {__gc = function() print("closed") end})
  )");
  scripts_.OnResourceStop("flood");

  const std::string file = ReadFile(path);
  EXPECT_LE(file.size(), kBudget);
  ASSERT_GT(file.size(), kLogFileFullLine.size() + 1);
  EXPECT_EQ(file.substr(file.size() - kLogFileFullLine.size() - 1), std::string(kLogFileFullLine) + "\n");
  EXPECT_EQ(file.find(kLogFileFullLine), file.size() - kLogFileFullLine.size() - 1) << "said once";

  const std::vector<std::string> wanted = {
      "[script:flood] from\\x00the\n    coroutine",
      "[script:flood] collected\\x00\t1",
      "[script:flood] again\n    ",
  };
  std::vector<std::string> got;
  for (const std::string& line : LoggedLines()) {
    if (line.substr(13).starts_with("[script:flood] ") && line.find("xxxx") == std::string::npos)
      got.push_back(line.substr(13));
  }
  EXPECT_EQ(got, wanted);
  for (const std::string& line : wanted) EXPECT_EQ(file.find(line), std::string::npos) << line;
}

}  // namespace
}  // namespace qor::test
