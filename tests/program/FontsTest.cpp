#include "launcher/Fonts.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/program/LauncherPaths.h"
#include "tests/support/TempFolder.h"

namespace qor::launcher {
namespace {

// Writes one RCDATA resource of `module` to a file, to stand in for a font file of Windows.
void WriteResource(HMODULE module, int id, const std::filesystem::path& file) {
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10));
  ASSERT_NE(found, nullptr);
  const char* bytes = static_cast<const char*>(LockResource(LoadResource(module, found)));
  std::ofstream(file, std::ios::binary).write(bytes, SizeofResource(module, found));
}

class FontsTest : public testing::Test {
 protected:
  void SetUp() override {
    launcher_ = LoadLibraryExW(test::BuiltLauncherPath().c_str(), nullptr,
                               LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(launcher_, nullptr);
    ImGui::CreateContext();
  }
  void TearDown() override {
    ImGui::DestroyContext();
    FreeLibrary(launcher_);
  }
  void ExpectSizes(const LauncherFonts& fonts, float body, float bold, float title, float subtitle) {
    ASSERT_TRUE(fonts.body && fonts.bold && fonts.title && fonts.subtitle);
    ASSERT_TRUE(ImGui::GetIO().Fonts->Build());  // every face given to the atlas is a usable font
    EXPECT_FLOAT_EQ(fonts.body->FontSize, body);
    EXPECT_FLOAT_EQ(fonts.bold->FontSize, bold);
    EXPECT_FLOAT_EQ(fonts.title->FontSize, title);
    EXPECT_FLOAT_EQ(fonts.subtitle->FontSize, subtitle);
    EXPECT_EQ(ImGui::GetIO().FontDefault, fonts.body);
  }
  HMODULE launcher_ = nullptr;
  qor::test::TempFolder folder_;
};

TEST_F(FontsTest, TheLauncherEmbedsAllThreeFaces) {
  const LauncherFonts fonts = LoadFonts(2.0f, launcher_, folder_.path());
  ExpectSizes(fonts, 38.0f, 38.0f, 60.0f, 44.0f);
  EXPECT_NE(fonts.body, fonts.bold);
  EXPECT_NE(fonts.title, fonts.subtitle);
  EXPECT_EQ(ImGui::GetIO().Fonts->Fonts[0], fonts.body);
  EXPECT_EQ(ImGui::GetIO().Fonts->Fonts.Size, 4);
}

TEST_F(FontsTest, TheClientLibraryEmbedsTheSameFaces) {
  HMODULE client = LoadLibraryExW(test::BuiltClientPath().c_str(), nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(client, nullptr);
  const LauncherFonts fonts = LoadFonts(1.0f, client, folder_.path());
  ExpectSizes(fonts, 19.0f, 19.0f, 30.0f, 22.0f);
  FreeLibrary(client);
}

TEST_F(FontsTest, MissingResourcesFallBackToTheSystemFiles) {
  WriteResource(launcher_, kOswaldRegularResource, folder_.path() / "segoeui.ttf");
  WriteResource(launcher_, kOswaldSemiBoldResource, folder_.path() / "segoeuib.ttf");
  // This test program holds resource 103 only.
  const LauncherFonts fonts = LoadFonts(1.0f, GetModuleHandleW(nullptr), folder_.path());
  ExpectSizes(fonts, 18.0f, 19.0f, 34.0f, 24.0f);
  EXPECT_EQ(ImGui::GetIO().Fonts->Fonts[0], fonts.bold);  // added first, yet the body stays the default
}

TEST_F(FontsTest, MissingFontsStandInForEachOther) {
  WriteResource(launcher_, kOswaldRegularResource, folder_.path() / "segoeui.ttf");
  HMODULE none = GetModuleHandleW(L"kernel32.dll");
  const LauncherFonts fonts = LoadFonts(1.0f, none, folder_.path());
  ExpectSizes(fonts, 18.0f, 18.0f, 18.0f, 18.0f);
  EXPECT_EQ(fonts.bold, fonts.body);
  EXPECT_EQ(fonts.title, fonts.body);
  EXPECT_EQ(fonts.subtitle, fonts.body);
}

TEST_F(FontsTest, WithoutAnyFontTheBuiltInOneIsTheBody) {
  const LauncherFonts fonts = LoadFonts(1.0f, GetModuleHandleW(L"kernel32.dll"), folder_.path() / "absent");
  ExpectSizes(fonts, 13.0f, 13.0f, 13.0f, 13.0f);
  EXPECT_EQ(ImGui::GetIO().Fonts->Fonts.Size, 1);
}

}  // namespace
}  // namespace qor::launcher
