#include "launcher/SteamLibraryFile.h"

#include <gtest/gtest.h>

namespace qor::launcher {
namespace {

using Paths = std::vector<std::string>;

TEST(SteamLibraryFile, PathValuesInFileOrderUnescaped) {
  struct Case {
    const char* name;
    std::string content;
    Paths expected;
  };
  const Case cases[] = {
      {"empty", "", {}},
      {"two libraries",
       "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"D:\\\\SteamLibrary\"\n\t\t\"label\"\t\t\"\"\n\t}\n"
       "\t\"1\"\n\t{\n\t\t\"path\"\t\t\"E:\\\\Games\\\\Steam\"\n\t\t\"apps\"\n\t\t{\n\t\t\t\"1030830\"\t\t\"1\"\n"
       "\t\t}\n\t}\n}\n",
       {"D:\\SteamLibrary", "E:\\Games\\Steam"}},
      {"value on the next line", "\"path\"\r\n\t \"C:\\\\Steam\"", {"C:\\Steam"}},
      {"repeats kept", "\"path\" \"a\" \"path\" \"a\"", {"a", "a"}},
      {"no white space", "\"path\"\"x\"", {}},
      {"empty value", "\"path\"  \"\"", {}},
      {"other keys", "\"paths\" \"x\" \"mypath\" \"y\" \"Path\" \"z\"", {}},
      {"forward slashes", "\"path\" \"c:/program files (x86)/steam\"", {"c:/program files (x86)/steam"}},
      {"odd backslashes", "\"path\" \"a\\\\\\b\\c\"", {"a\\\\b\\c"}},
      {"utf-8 kept", "\"path\" \"D:\\\\Spiele \xc3\xbc\"", {"D:\\Spiele \xc3\xbc"}},
      {"cut file", "\"path\" \"D:\\\\Lib", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LibraryFolderPaths(c.content), c.expected);
  }
}

TEST(SteamLibraryFile, BackslashPairsBecomeOneFromTheLeft) {
  EXPECT_EQ(UnescapeVdfBackslashes(""), "");
  EXPECT_EQ(UnescapeVdfBackslashes("\\"), "\\");
  EXPECT_EQ(UnescapeVdfBackslashes("\\\\"), "\\");
  EXPECT_EQ(UnescapeVdfBackslashes("\\\\\\"), "\\\\");
  EXPECT_EQ(UnescapeVdfBackslashes("\\\\\\\\"), "\\\\");
  EXPECT_EQ(UnescapeVdfBackslashes("a\\\\b\\c"), "a\\b\\c");
}

}  // namespace
}  // namespace qor::launcher
