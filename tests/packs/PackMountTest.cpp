#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "client/game/packs/PackContentFile.h"
#include "client/game/packs/PackMount.h"
#include "tests/support/TempFolder.h"

namespace qor::client {
namespace {

namespace fs = std::filesystem;

TEST(PackMount, VirtualNamesAndWildcards) {
  EXPECT_EQ(VirtualPackName(L"My Pack-2"), L"cnt_qor_my_pack_2");
  EXPECT_EQ(VirtualPackName(L"cars_&_more"), L"cnt_qor_cars___more");
  // Letters of every script are letters, and fold like A to Z.
  EXPECT_EQ(VirtualPackName(L"\u00C4ra \u00D6l"), L"cnt_qor_\u00E4ra_\u00F6l");
  EXPECT_EQ(VirtualPackName(L"\u041F\u0430\u043A-1"), L"cnt_qor_\u043F\u0430\u043A_1");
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
      {L"*.*", L"cnt_qor_a", true},
      {L"*.*", L"a.b", true},
      {L"cnt_qor_a.", L"cnt_qor_a", true},
      {L"*.", L"cnt_qor_a", true},
      {L"cnt_qor_a.*", L"cnt_qor_a", true},
      {L"*.x", L"cnt_qor_a", false},
      {L"a.b", L"a", false},
      {L"a.", L"ab", false},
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
  EXPECT_EQ(PatternUnderRoot(L"C:\\Game\\pc\\DLCS\\CNT_*", root), L"cnt_*");
  EXPECT_EQ(PatternUnderRoot(L"c:\\game\\pc\\dlcs\\cnt_qor_a\\*", root), std::nullopt);

  // A game folder and a pack named with letters beyond ASCII, given in another case.
  const std::wstring spiele = ToLowerWide(L"C:\\Spiele\\\u00C4rger\\dlcs");
  const std::vector<PackMount> umlaut = {{VirtualPackName(L"\u00C4ra"), L"D:\\packs\\ara"}};
  EXPECT_EQ(RedirectFullPath(L"C:\\SPIELE\\\u00C4RGER\\DLCS\\CNT_QOR_\u00C4RA\\F.bin", spiele, umlaut),
            L"D:\\packs\\ara\\F.bin");
  EXPECT_EQ(PatternUnderRoot(L"c:\\spiele\\\u00C4RGER\\dlcs\\CNT_QOR_\u00C4*", spiele), L"cnt_qor_\u00E4*");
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

// Names go into the package file as UTF-8, whatever the system's code page.
TEST(PackContent, NamesAreUtf8) {
  test::TempFolder folder;
  const fs::path pack = folder.path() / "p";
  const fs::path deep = pack / u8"Gr\u00FC\u00DFe" / u8"\u30BD\u30D5\u30C8";
  fs::create_directories(deep);
  std::ofstream(deep / u8"Caf\u00E9.bin") << "x";
  fs::create_directories(pack / "sds" / "cars");
  std::ofstream(pack / "sds" / "cars" / u8"\u00C9lan.sds") << "x";
  fs::create_directories(pack / "sds" / "wardrobe");
  std::ofstream(pack / "sds" / "wardrobe" / u8"\u00E4rmel_coat.sds") << "x";
  const auto keys = CollectPackKeys(pack);
  ASSERT_TRUE(keys.has_value());
  EXPECT_EQ(*keys, (PackKeys{{"/Gr\xC3\xBC\xC3\x9F"
                              "e/\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88",
                              {"/Caf\xC3\xA9.bin"}},
                             {"/sds/cars", {"/\xC3\x89lan.sds"}},
                             {"/sds/wardrobe", {"/\xC3\xA4rmel_coat.sds"}}}));
  const PackContent content = BuildPackContentText("cnt_qor_p", 1000, *keys, [](const fs::path&) { return false; });
  EXPECT_NE(content.text.find("<Content Name=\"\xC3\x89lan\" Type=\"Car\">"), std::string::npos) << content.text;
  EXPECT_NE(content.text.find("<Param Name=\"ModelName\">\xC3\xA4RMEL_COAT</Param>"), std::string::npos)
      << "upper case byte by byte leaves the UTF-8 bytes whole";

#ifdef _WIN32
  // Natively a wide name narrows through the "C" locale, which has no letters beyond ASCII.
  EXPECT_EQ(WritePackContentFile({VirtualPackName(L"\u00C4ra"), pack}, 1000, folder.path() / "sds"),
            ContentFileResult::Written);
  std::ifstream in(pack / "content", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(text.starts_with("\xEF\xBB\xBF<Package Name=\"cnt_qor_\xC3\xA4ra\"")) << text.substr(0, 40);
#endif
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
