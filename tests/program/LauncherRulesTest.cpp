#include <gtest/gtest.h>

#include "launcher/LauncherRules.h"

namespace qor::launcher {
namespace {

TEST(LauncherRules, PlayGuardsInOrder) {
  struct Case {
    bool running;
    const char* nick;
    uint8_t edition;
    bool path;
    PlayBlock block;
  };
  const Case cases[] = {
      {true, "", 1, false, PlayBlock::GameRunning},  {false, "", 1, false, PlayBlock::NoNick},
      {false, "Vito", 1, false, PlayBlock::Classic}, {false, "Vito", 2, false, PlayBlock::NoGamePath},
      {false, "Vito", 2, true, PlayBlock::None},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckPlay(c.running, c.nick, c.edition, c.path), c.block) << c.nick;
}

TEST(LauncherRules, RowFitTable) {
  struct Case {
    int status;
    uint32_t protocol;
    uint8_t server;
    uint8_t chosen;
    RowFit fit;
  };
  const Case cases[] = {
      {1, 35, 2, 2, RowFit::Compatible},      {1, 35, 1, 2, RowFit::OtherGameVersion},
      {1, 34, 2, 2, RowFit::OtherModVersion}, {1, 34, 1, 2, RowFit::OtherModVersion},
      {0, 35, 2, 2, RowFit::NotAnswered},     {2, 35, 2, 2, RowFit::NotAnswered},
      {3, 35, 2, 2, RowFit::NotAnswered},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitOfRow(c.status, c.protocol, c.server, c.chosen), c.fit) << c.status << " " << c.protocol;
  }
}

TEST(LauncherRules, TagsAreTrimmedPiecesAtMostEight) {
  using Tags = std::vector<std::string>;
  EXPECT_EQ(SplitTags(""), Tags{});
  EXPECT_EQ(SplitTags(" , ,"), Tags{});
  EXPECT_EQ(SplitTags(" freeroam , cars ,,rp"), (Tags{"freeroam", "cars", "rp"}));
  EXPECT_EQ(SplitTags("a,b,,c,d,e,f,g,h,i,j"), (Tags{"a", "b", "c", "d", "e", "f", "g", "h"}));
  EXPECT_EQ(SplitTags("one two"), Tags{"one two"});
}

TEST(LauncherRules, OutsideTextIsDrawnAsOneLine) {
  const struct {
    std::string text;
    std::string line;
  } cases[] = {
      {"Empire Bay", "Empire Bay"},
      {"Empire\nBay", "Empire Bay"},
      {"a\r\nb\tc", "a  b c"},
      {std::string("before\0after", 12), "before after"},
      {"\x1F\x7F", "  "},
      {"\xD0\x92\xE2\x80\xA8", "\xD0\x92\xE2\x80\xA8"},  // letters beyond ASCII are kept byte for byte
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(OneLine(c.text), c.line) << testing::PrintToString(c.text);
}

// Rows as the list gives them; the selection made on one list is looked up on the next.
TEST(LauncherRules, TheSelectionIsItsRowAmongRowsOfOneAddress) {
  using Rows = std::vector<std::string>;
  const auto addressIn = [](const Rows& rows) { return [&rows](size_t i) { return std::string_view(rows[i]); }; };
  const struct {
    const char* what;
    Rows before;
    size_t clicked;
    Rows after;
    int selected;
  } cases[] = {
      {"the second of two rows of one address", {"a:1", "a:1"}, 1, {"a:1", "a:1"}, 1},
      {"the first of them", {"a:1", "a:1"}, 0, {"a:1", "a:1"}, 0},
      {"a row of its own", {"a:1", "b:2", "a:1"}, 1, {"a:1", "b:2", "a:1"}, 1},
      {"the list in another order", {"a:1", "b:2", "a:1"}, 2, {"b:2", "c:3", "a:1", "a:1"}, 3},
      {"one of the two rows left", {"a:1", "a:1"}, 1, {"b:2", "a:1"}, 1},
      {"the server has left the list", {"a:1", "b:2"}, 0, {"b:2"}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const RowSelection selection = SelectionOf(c.clicked, addressIn(c.before));
    EXPECT_EQ(selection.address, c.before[c.clicked]);
    EXPECT_EQ(FindSelectedRow(selection, c.after.size(), addressIn(c.after)), c.selected);
  }
}

TEST(LauncherRules, CutsStopAtACharacterBoundary) {
  const struct {
    const char* text;
    size_t max;
    const char* cut;
  } cases[] = {
      {"Vito", 24, "Vito"},
      {"abc", 0, ""},
      {"\xD0\x92\xD0\xB8", 3, "\xD0\x92"},  // two-byte letters: the second would split
      {"\xD0\x92\xD0\xB8", 4, "\xD0\x92\xD0\xB8"},
      {"ab\xE2\x82\xAC", 4, "ab"},                   // a three-byte euro sign
      {"\xF0\x9F\x98\x80x", 4, "\xF0\x9F\x98\x80"},  // a four-byte character kept whole
      {"123456789012345678901234567890", 24, "123456789012345678901234"},
  };
  for (const auto& c : cases) EXPECT_EQ(CutUtf8(c.text, c.max), c.cut) << c.text << " " << c.max;
}

TEST(LauncherRules, AFavouriteIsAddedOnce) {
  std::vector<std::string> favorites = {"127.0.0.1:27015"};
  EXPECT_TRUE(AddFavorite(favorites, "10.0.0.5"));
  EXPECT_FALSE(AddFavorite(favorites, "10.0.0.5"));
  EXPECT_TRUE(AddFavorite(favorites, "10.0.0.5:27015"));  // the same server written otherwise is another entry
  EXPECT_EQ(favorites, (std::vector<std::string>{"127.0.0.1:27015", "10.0.0.5", "10.0.0.5:27015"}));
}

}  // namespace
}  // namespace qor::launcher
