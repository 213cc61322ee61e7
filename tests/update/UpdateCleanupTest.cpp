#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "launcher/UpdateCleanup.h"
#include "shared/Log.h"
#include "tests/support/TempFolder.h"

namespace qor::launcher {
namespace {

namespace fs = std::filesystem;

void Touch(const fs::path& path) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << "x";
}

TEST(UpdateCleanup, OnlyOldFilesAreRemovedAndTheListGoes) {
  test::TempFolder folder;
  const fs::path f = folder.path();
  Touch(f / "a.dll.old");
  Touch(f / "keep.dll");
  Touch(f / "update" / "stage" / "x.dll");
  AppendPendingOld(f, {f / "a.dll.old", f / "keep.dll", f / "gone.old"});
  CleanupAfterUpdate(f, true);
  EXPECT_FALSE(fs::exists(f / "a.dll.old"));
  EXPECT_TRUE(fs::exists(f / "keep.dll"));  // not ".old": only dropped from the list
  EXPECT_FALSE(fs::exists(f / "update"));   // list done, stage gone, empty folder removed
}

TEST(UpdateCleanup, SecondPassKeepsStagingAndAnEmptyUpdateFolderStaysWithoutAList) {
  test::TempFolder folder;
  const fs::path f = folder.path();
  Touch(f / "update" / "stage" / "x.dll");
  CleanupAfterUpdate(f, false);
  EXPECT_TRUE(fs::exists(f / "update" / "stage" / "x.dll"));
  CleanupAfterUpdate(f, true);
  EXPECT_FALSE(fs::exists(f / "update" / "stage"));
  EXPECT_TRUE(fs::exists(f / "update"));
}

// The second pass runs on a thread of its own after its delay; a thread that is refused ends nothing but the
// pass, which the next start's first pass makes up for.
TEST(UpdateCleanup, TheSecondPassRunsLaterAndARefusedThreadEndsNothing) {
  test::TempFolder folder;
  const fs::path f = folder.path();
  Touch(f / "a.dll.old");
  AppendPendingOld(f, {f / "a.dll.old"});

  const std::system_error refused(std::make_error_code(std::errc::resource_unavailable_try_again));
  int starts = 0;
  EXPECT_FALSE(StartSecondCleanup(f, std::chrono::milliseconds(0), [&](std::function<void()>) -> std::thread {
    ++starts;
    throw refused;
  }));
  EXPECT_EQ(starts, 1);
  const std::vector<std::string> lines = GetRecentLogLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(lines.back().ends_with(std::string("[launcher] the cleanup after the update waits for the next start: ") +
                                     refused.what()))
      << lines.back();
  EXPECT_TRUE(fs::exists(f / "a.dll.old"));

  ASSERT_TRUE(StartSecondCleanup(f, std::chrono::milliseconds(10)));
  for (int i = 0; i < 500 && fs::exists(PendingOldPath(f)); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(fs::exists(f / "a.dll.old"));
  EXPECT_FALSE(fs::exists(PendingOldPath(f)));
  EXPECT_TRUE(fs::exists(f / "update")) << "the second pass leaves the folder";
}

#ifndef _WIN32
// A disk that takes no more bytes while the list is rewritten: the paths still to delete stay listed.
TEST(UpdateCleanup, AListThatCannotBeRewrittenIsKept) {
  test::TempFolder folder;
  const fs::path f = folder.path();
  fs::create_directories(f / "busy.old");
  Touch(f / "busy.old" / "inside");  // a folder with content cannot be removed
  AppendPendingOld(f, {f / "busy.old", f / "gone.old"});
  const std::string before = [&] {
    std::ifstream in(PendingOldPath(f), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  const pid_t child = fork();
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit none{0, 0};
    setrlimit(RLIMIT_FSIZE, &none);
    CleanupAfterUpdate(f, true);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  std::ifstream in(PendingOldPath(f), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before);
  EXPECT_FALSE(fs::exists(PendingOldPath(f).string() + ".new"));
}
#endif

#ifdef _WIN32
TEST(UpdateCleanup, AFileStillHeldStaysListed) {
  test::TempFolder folder;
  const fs::path f = folder.path();
  Touch(f / "qor_launcher.exe.old");
  AppendPendingOld(f, {f / "qor_launcher.exe.old"});
  {
    std::ifstream held(f / "qor_launcher.exe.old");  // opened without delete sharing
    CleanupAfterUpdate(f, true);
    EXPECT_TRUE(fs::exists(f / "qor_launcher.exe.old"));
    EXPECT_TRUE(fs::exists(PendingOldPath(f)));
  }
  CleanupAfterUpdate(f, false);
  EXPECT_FALSE(fs::exists(f / "qor_launcher.exe.old"));
  EXPECT_FALSE(fs::exists(PendingOldPath(f)));
}
#endif

}  // namespace
}  // namespace qor::launcher
