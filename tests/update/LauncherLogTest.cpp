// The launcher that a self-update starts opens the log, truncating it, while the old launcher still writes its
// last lines to it: each writer's lines land whole at the end the file has at that moment.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "shared/LogFile.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

namespace qor {
namespace {

// A line as the log writes one: the whole of it, then a flush.
void WriteLine(std::FILE* file, const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), file);
  std::fflush(file);
}

TEST(LauncherLog, TheOldLaunchersLastLinesFollowTheNewOnesWhole) {
  test::TempFolder folder;
  const std::filesystem::path path = folder.path() / "qor_launcher.log";
  std::FILE* old = OpenSharedLogFile(path);
  ASSERT_NE(old, nullptr);
  WriteLine(old, "old: started\n");
  WriteLine(old, "old: installed the update, restarting\n");

  std::FILE* fresh = OpenSharedLogFile(path);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(test::ReadFile(path), "") << "opened truncated";
  WriteLine(fresh, "new: started\n");
  WriteLine(old, "old: stopping the services\n");
  const std::string longLine = std::string(5000, 'x') + "\n";  // longer than a stream's default buffer
  WriteLine(fresh, longLine);
  WriteLine(old, "old: closed\n");
  std::fclose(old);
  WriteLine(fresh, "new: running\n");
  std::fclose(fresh);

  EXPECT_EQ(test::ReadFile(path),
            "new: started\nold: stopping the services\n" + longLine + "old: closed\nnew: running\n");
}

}  // namespace
}  // namespace qor
