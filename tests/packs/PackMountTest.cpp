#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "client/game/PackContentFile.h"
#include "client/game/PackMount.h"
#include "tests/support/TempFolder.h"

namespace qor::client {
namespace {

namespace fs = std::filesystem;

TEST(PackMount, VirtualNamesAndWildcards) {
  EXPECT_EQ(VirtualPackName(L"My Pack-2"), L"cnt_qor_my_pack_2");
  EXPECT_EQ(VirtualPackName(L"cars_&_more"), L"cnt_qor_cars___more");
  const std::tuple<const wchar_t*, const wchar_t*, bool> cases[] = {
      {L"*", L"anything", true},
      {L"cnt_*", L"cnt_qor_a", true},
      {L"cnt_*", L"dlc_a", false},
      {L"*_a", L"cnt_qor_a", true},
      {L"c?t*", L"cnt", true},
      {L"c?t", L"ct", false},
      {L"CNT_*", L"cnt_qor_a", false},
      {L"a*b*c", L"aXbYbZc", true},
      {L"", L"", true},
      {L"", L"x", false},
      {L"*.*", L"cnt_qor_a", false},
  };
  for (const auto& [pattern, name, match] : cases) {
    EXPECT_EQ(WildcardMatch(pattern, name), match) << fs::path(pattern).string() << " " << fs::path(name).string();
  }
}

TEST(PackMount, RedirectsOnlyPathsBelowAVirtualFolder) {
  const std::wstring root = L"c:\\game\\pc\\dlcs";
  const std::vector<PackMount> mounts = {
      {L"cnt_qor_a", L"D:\\packs\\a"}, {L"cnt_qor_a", L"D:\\packs\\A-2"}, {L"cnt_qor_b", L"D:\\packs\\b"}};
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"C:\\Game\\PC\\dlcs\\CNT_QOR_A\\Sub\\F.bin", L"D:\\packs\\a\\Sub\\F.bin"},
      {L"c:\\game\\pc\\dlcs\\cnt_qor_b", L"D:\\packs\\b"},
      {L"c:\\game\\pc\\dlcs\\cnt_qor_b\\", L"D:\\packs\\b\\"},
      {L"c:\\game\\pc\\dlcs\\cnt_qor_c\\x", L""},
      {L"c:\\game\\pc\\dlcs", L""},
      {L"c:\\game\\pc\\dlcs\\", L""},
      {L"c:\\game\\pc\\dlcsx\\cnt_qor_a\\x", L""},
  };
  for (const auto& [path, want] : cases) EXPECT_EQ(RedirectFullPath(path, root, mounts), want);
  EXPECT_EQ(RedirectFullPath(L"c:\\game\\pc\\dlcs\\cnt_qor_a\\x", root, {}), L"");
  EXPECT_EQ(PatternUnderRoot(L"C:\\Game\\pc\\DLCS\\cnt_*", root), L"cnt_*");
  EXPECT_EQ(PatternUnderRoot(L"c:\\game\\pc\\dlcs\\cnt_qor_a\\*", root), std::nullopt);
}

TEST(PackContent, TextIsExactAndEscaped) {
  const PackKeys keys = {{"/", {"/readme & more.txt"}},
                         {"/game_edit", {"/e.bin"}},
                         {"/game_edit/tables", {"/t.tbl"}},
                         {"/sds/CARS", {"/car1.sds", "/car1_z.sds", "/owned.sds", "/car2.txt"}},
                         {"/sds/wardrobe", {"/vito_coat.sds", "/hat.sds", "/_coat.sds"}}};
  const std::set<fs::path> game = {fs::path("cars") / "owned.sds"};
  const PackContent content =
      BuildPackContentText("cnt_qor_p", 1001, keys, [&](const fs::path& p) { return game.count(p) > 0; });
  EXPECT_EQ(content.cars, 1);
  EXPECT_EQ(content.suits, 1);
  const std::string mount = "\t\t<Mount>\r\n\t\t\t<Src>{S}</Src>\r\n\t\t\t<Dst>{D}</Dst>\r\n\t\t\t<Files>\r\n";
  auto m = [&](const std::string& s, const std::string& d) {
    std::string out = mount;
    out.replace(out.find("{S}"), 3, s);
    out.replace(out.find("{D}"), 3, d);
    return out;
  };
  auto f = [](const std::string& name) { return "\t\t\t\t<File Name=\"" + name + "\" />\r\n"; };
  const std::string close = "\t\t\t</Files>\r\n\t\t</Mount>\r\n";
  const std::string want =
      "<Package Name=\"cnt_qor_p\" Order=\"1001\" Version=\"1\" Id=\"1001\" BuildVersion=\"\" BuildInfo=\"qor server "
      "pack\">\r\n\t<Mounts>\r\n" +
      m("/", "/") + f("/readme &amp; more.txt") + close + m("/game_edit", "/") + f("/e.bin") + close +
      m("/game_edit/tables", "/tables") + f("/t.tbl") + close + m("/sds/CARS", "/sds/CARS") + f("/car1.sds") +
      f("/car1_z.sds") + f("/owned.sds") + f("/car2.txt") + close + m("/sds/wardrobe", "/sds/wardrobe") +
      f("/vito_coat.sds") + f("/hat.sds") + f("/_coat.sds") + close + "\t</Mounts>\r\n" +
      "\t<Content Name=\"car1\" Type=\"Car\">\r\n\t\t<Params>\r\n\t\t\t<Param Name=\"ModelName\">car1</Param>\r\n"
      "\t\t</Params>\r\n\t</Content>\r\n"
      "\t<Content Name=\"vito_coat\" Type=\"Suit\">\r\n\t\t<Params>\r\n\t\t\t<Param "
      "Name=\"ModelName\">VITO_COAT</Param>\r\n\t\t\t<Param "
      "Name=\"ColorId\">0</Param>\r\n\t\t</Params>\r\n\t</Content>\r\n"
      "</Package>\r\n";
  EXPECT_EQ(content.text, want);
}

TEST(PackContent, WalkSkipsTheContentFileAndWriteUsesAByteOrderMark) {
  test::TempFolder folder;
  const fs::path pack = folder.path() / "p";
  for (const auto& rel : {fs::path("a.txt"), fs::path("sds") / "cars" / "car1.sds", fs::path("content")}) {
    fs::create_directories((pack / rel).parent_path());
    std::ofstream(pack / rel) << "x";
  }
  const auto keys = CollectPackKeys(pack);
  ASSERT_TRUE(keys.has_value());
  EXPECT_EQ(*keys, (PackKeys{{"/", {"/a.txt"}}, {"/sds/cars", {"/car1.sds"}}}));
  EXPECT_FALSE(CollectPackKeys(folder.path() / "missing").has_value());

  EXPECT_EQ(WritePackContentFile({L"cnt_qor_p", pack}, 1000, folder.path() / "sds"), ContentFileResult::Written);
  std::ifstream in(pack / "content", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(text.starts_with("\xEF\xBB\xBF<Package Name=\"cnt_qor_p\" Order=\"1000\""));
  EXPECT_NE(text.find("<Param Name=\"ModelName\">car1</Param>"), std::string::npos);
}

}  // namespace
}  // namespace qor::client
