#include "client/scripts/KeyNames.h"
#include "tests/scripts/ScriptHostFixture.h"
#include "tests/support/TempFolder.h"

#ifndef _WIN32
#include <cctype>
#include <clocale>
#include <cstdlib>
#endif

namespace qor::test {
namespace {

TEST_F(ScriptHostTest, TimersRunWithoutCatchUp) {
  Start("t", R"(
    log = ""
    timer.after(0, function() log = log .. "a" end)
    timer.after(-5, function() log = log .. "n" end)
    timer.after(10.9, function() log = log .. "t" end)
    timer.every(0, function() log = log .. "e" end)
    timer.every(100, function() log = log .. "h" end)
    nanId = timer.after(0/0, function() log = log .. "N" end)
    timer.after(1e300, function() log = log .. "never" end)
    timer.every(1e300, function() log = log .. "never" end)
  )");
  scripts_.TickScripts(false);
  EXPECT_EQ(Eval("t", "log"), "aneN");
  Advance(9);
  scripts_.TickScripts(false);
  EXPECT_EQ(Eval("t", "log"), "aneNe");
  Advance(1);
  scripts_.TickScripts(false);
  EXPECT_EQ(Eval("t", "log"), "aneNete");
  Advance(1000);  // a late tick: each due timer runs once
  scripts_.TickScripts(false);
  EXPECT_EQ(Eval("t", "log"), "aneNeteeh");
}

TEST_F(ScriptHostTest, CancellingTimers) {
  Start("c", R"(
    log = ""
    local b
    timer.after(0, function() log = log .. "a"; timer.cancel(b) end)
    b = timer.after(0, function() log = log .. "b" end)
    local r
    r = timer.every(0, function() log = log .. "r"; timer.cancel(r) end)
    local s
    s = timer.after(0, function() log = log .. "s"; timer.cancel(s) end)
    keep = timer.after(50, function() log = log .. "k" end)
    timer.cancel(keep + 0.5)
  )");
  scripts_.TickScripts(false);
  EXPECT_EQ(Eval("c", "log"), "abrs");  // b was due, so it still ran once
  Advance(100);
  scripts_.TickScripts(false);
  EXPECT_EQ(Eval("c", "log"), "abrsk");
  Start("c2", "id = timer.after(10, function() hit = true end); timer.cancel(1.0)");
  Advance(100);
  scripts_.TickScripts(false);
  EXPECT_EQ(Eval("c2", "hit"), "nil");
}

TEST_F(ScriptHostTest, KeysFollowStatesAndPagesTakeThem) {
  RecordingWebLayer web;
  game_.web = &web;
  down_ = {'K'};
  Start("k", R"(
    log = ""
    keys.on("K", function() log = log .. "d" end)
    keys.onUp("k", function() log = log .. "u" end)
  )");

  scripts_.TickScripts(false);  // held when first registered: fires
  EXPECT_EQ(Eval("k", "log"), "d");
  scripts_.TickScripts(true);  // console open: up
  EXPECT_EQ(Eval("k", "log"), "du");
  web.focused = true;
  scripts_.TickScripts(false);  // state follows the key, nothing fires
  down_.clear();
  scripts_.TickScripts(false);
  web.focused = false;
  scripts_.TickScripts(false);
  EXPECT_EQ(Eval("k", "log"), "du");
  foreground_ = false;
  down_ = {'K'};
  scripts_.TickScripts(false);
  EXPECT_EQ(Eval("k", "log"), "du");
}

TEST_F(ScriptHostTest, NativeResultsReachOnlyTheirRun) {
  Start("n", "log = ''");
  auto* resource = scripts_.FindRunning("n");
  lua_State* L = resource->lua;
  for (int id = 1; id <= 5; ++id) {
    luaL_dostring(L,
                  "return function(...) local t = {} for i = 1, select('#', ...) do t[i] = tostring(select(i, ...)) "
                  "end log = log .. '(' .. table.concat(t, ',') .. ')' end");
    resource->nativeCallbacks[id] = client::MakeHandler(L, -1);
    lua_settop(L, 0);
  }
  const uint64_t run = resource->run;
  scripts_.PushNativeResult({"n", 1, true, "[1,2]", false, run});
  scripts_.PushNativeResult({"n", 2, true, "5", false, run});
  scripts_.PushNativeResult({"n", 3, false, "no such function", false, run});
  scripts_.PushNativeResult({"n", 4, true, "[false]", true, run});
  scripts_.PushNativeResult({"n", 5, true, "[1]", false, run + 100});  // an earlier run's call
  scripts_.PushNativeResult({"n", 1, true, "[9]", false, run});        // runs at most once
  scripts_.TickScripts(false);
  EXPECT_EQ(Eval("n", "log"), "(true,1.0,2.0)(true)(false,no such function)(false)");
}

TEST_F(ScriptHostTest, GameTextThatIsNotUtf8ArrivesByteForByte) {
  Start("n", "");
  auto* resource = scripts_.FindRunning("n");
  lua_State* L = resource->lua;
  luaL_dostring(L, "return function(...) got = {...} end");
  resource->nativeCallbacks[1] = client::MakeHandler(L, -1);
  lua_settop(L, 0);
  // Latin-1 text from the game, a lone continuation byte as a key, a cut-off sequence.
  scripts_.PushNativeResult(
      {"n", 1, true, "[\"caf\xe9\", {\"\x80\": \"\\u00e9\"}, \"\xe2\x82\", 3]", false, resource->run});
  scripts_.TickScripts(false);
  EXPECT_EQ(Eval("n", "#got"), "5");
  EXPECT_EQ(Eval("n", "got[2] == 'caf\\233'"), "true");
  EXPECT_EQ(Eval("n", "got[3]['\\128'] == '\\195\\169'"), "true");
  EXPECT_EQ(Eval("n", "got[4] == '\\226\\130'"), "true");
  EXPECT_EQ(Eval("n", "got[5]"), "3.0");
}

TEST(KeyNames, Table) {
  const std::pair<const char*, int> cases[] = {
      {"a", 'A'},    {"Z", 'Z'},  {"7", '7'},         {"f5", 0x74},     {"F05", 0x74}, {"F12", 0x7B},
      {"F13", 0},    {"F0", 0},   {"F4294967301", 0}, {"num7", 0x67},   {"NUM", 0},    {"NUMX", 0},
      {"enter", 13}, {"Esc", 27}, {"PageDown", 34},   {"capslock", 20}, {"nope", 0},   {"", 0},
  };
  for (const auto& [name, code] : cases) EXPECT_EQ(client::KeyNameToVirtualKey(name), code) << name;
}

#ifndef _WIN32
// Under a single-byte Turkish locale the C library upper-cases i to a letter outside ASCII and the dotless i to I;
// key names are ASCII and stay what they are.
TEST(KeyNames, TheLocaleChangesNoName) {
  TempFolder folder;
  const std::string made = (folder.path() / "tr_TR.ISO-8859-9").string();
  const std::string command = "localedef -c -i tr_TR -f ISO-8859-9 '" + made + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) GTEST_SKIP() << "localedef could not make a Turkish locale here";
  setenv("LOCPATH", folder.path().c_str(), 1);
  struct Restore {
    ~Restore() {
      setlocale(LC_CTYPE, "C");
      unsetenv("LOCPATH");
    }
  } restore;
  if (setlocale(LC_CTYPE, "tr_TR.ISO-8859-9") == nullptr || std::toupper('i') == 'I') {
    GTEST_SKIP() << "the Turkish locale made here upper-cases i as ASCII does";
  }
  const std::pair<const char*, int> cases[] = {
      {"i", 'I'}, {"right", 39}, {"insert", 45}, {"Tab", 9}, {"\xFDnsert", 0}, {"\xFD", 0}, {"\xE7", 0},
  };
  for (const auto& [name, code] : cases) EXPECT_EQ(client::KeyNameToVirtualKey(name), code) << name;
}
#endif

}  // namespace
}  // namespace qor::test
