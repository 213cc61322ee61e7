#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "launcher/UpdateCleanup.h"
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
