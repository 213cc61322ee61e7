#include <gtest/gtest.h>

#include <fstream>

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
