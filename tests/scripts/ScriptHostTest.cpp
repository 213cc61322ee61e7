#include <fmt/format.h>
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "tests/peers/game_server/GameServerWire.h"
#include "tests/scripts/ScriptHostFixture.h"
#include "tests/support/ReferenceSha256.h"
#include "tests/support/TempFolder.h"

namespace qor::test {
namespace {

// A complete precompiled chunk of `return 5`, made by a state without the sandbox.
std::string PrecompiledChunk() {
  lua_State* L = luaL_newstate();
  std::string chunk;
  luaL_loadstring(L, "return 5");
  lua_dump(
      L,
      [](lua_State*, const void* bytes, size_t size, void* out) {
        static_cast<std::string*>(out)->append(static_cast<const char*>(bytes), size);
        return 0;
      },
      &chunk, 0);
  // The chunk is sound: binary mode loads and runs it.
  lua_settop(L, 0);
  const bool loads = luaL_loadbufferx(L, chunk.data(), chunk.size(), "=chunk", "b") == LUA_OK &&
                     lua_pcall(L, 0, 1, 0) == LUA_OK && lua_tointeger(L, -1) == 5;
  lua_close(L);
  EXPECT_TRUE(loads);
  return chunk;
}

TEST_F(ScriptHostTest, SandboxLeavesNoWayOut) {
  const std::string binary = PrecompiledChunk();
  std::string literal = "\"";
  for (unsigned char byte : binary) literal += fmt::format("\\{:03d}", byte);
  literal += "\"";
  Start("sb", "local binary = " + literal + R"(
    binaryError = select(2, load(binary, "x", "b"))
    absent = {require, io, debug, dofile, loadfile, string.dump, ("").dump, os.exit, os.execute, os.getenv,
              os.remove, os.rename, os.tmpname, os.setlocale}
    present = 0
    for i = 1, 14 do if absent[i] ~= nil then present = present + 1 end end
    binaryLoad = load(binary, "x", "b") == nil
    textLoad = load("return 5", "x", "b")() == 5
    envLoad = load("return y", "x", "b", {y = 7})() == 7
    time = type(os.time())
  )");
  EXPECT_EQ(Eval("sb", "present"), "0");
  EXPECT_EQ(Eval("sb", "binaryLoad"), "true");
  EXPECT_EQ(Eval("sb", "binaryError"), "attempt to load a binary chunk (mode is 't')");
  EXPECT_EQ(Eval("sb", "textLoad"), "true");
  EXPECT_EQ(Eval("sb", "envLoad"), "true");
  EXPECT_EQ(Eval("sb", "time"), "number");
  EXPECT_EQ(Eval("sb", "RESOURCE_NAME"), "sb");

  MarkLog();
  scripts_.OnResourceStart("bin",
                           {{"a.lua", binary, true}, {"b.lua", "ok = true", true}, {"data.txt", "not = run", false}});
  EXPECT_EQ(Logged("[script:bin] error loading a.lua: attempt to load a binary chunk (mode is 't')"), 1);
  EXPECT_EQ(Eval("bin", "ok"), "true");
  EXPECT_EQ(Logged("[scripts] started client part of bin"), 1);
  EXPECT_EQ((*scripts_.FindRunning("bin")->files)["data.txt"], "not = run");
}

// A leading byte-order mark is skipped as Lua's own file loader skips it; a binary chunk behind one is still refused,
// and a mark anywhere else stays what it is.
TEST_F(ScriptHostTest, AScriptFileMayStartWithAByteOrderMark) {
  const std::string bom = "\xEF\xBB\xBF";
  MarkLog();
  scripts_.OnResourceStart("bom", {{"a.lua", bom + "marked = true", true},
                                   {"b.lua", bom + PrecompiledChunk(), true},
                                   {"c.lua", "x = 1 " + bom, true},
                                   {"page.html", bom + "<p>", false}});
  EXPECT_EQ(Eval("bom", "marked"), "true");
  EXPECT_EQ(Logged("[script:bom] error loading a.lua"), 0);
  EXPECT_EQ(Logged("[script:bom] error loading b.lua: attempt to load a binary chunk (mode is 't')"), 1);
  EXPECT_EQ(Logged("[script:bom] error loading c.lua"), 1);
  EXPECT_EQ((*scripts_.FindRunning("bom")->files)["page.html"], bom + "<p>") << "pages get the file as it came";
}

// A cached file that a manifest names under many paths reaches the script host, and through it the pages, as the
// one buffer the network client read: 256 names of a 1 MiB file hold 1 MiB, not 256.
TEST_F(ScriptHostTest, AFileNamedManyTimesIsOneBufferFromTheCacheToThePages) {
  TempFolder folder;
  net_.SetCacheFolder(folder.path().wstring());
  net_.SetListener(&scripts_);
  const std::string bytes(1048576, 'a');
  const auto digest = ReferenceSha256(bytes);
  const std::string hex = fmt::format("{:02x}", fmt::join(digest, ""));
  std::filesystem::create_directories(folder.path() / hex.substr(0, 2));
  std::ofstream(folder.path() / hex.substr(0, 2) / hex, std::ios::binary) << bytes;
  wire::Bytes manifest;
  manifest.U8(8).Str("flood").U16(256);
  for (int i = 0; i < 256; ++i) {
    manifest.Str(fmt::format("assets/{}.bin", i)).U8(0).U32(1048576);
    manifest.Raw(std::string(reinterpret_cast<const char*>(digest.data()), digest.size()));
  }
  net_.HandlePacket(manifest.data.data(), manifest.data.size());
  const client::ClientScripts::Resource* flood = scripts_.FindRunning("flood");
  ASSERT_NE(flood, nullptr);
  ASSERT_EQ(flood->files->size(), 256u);
  const SharedBytes& first = flood->files->begin()->second;
  EXPECT_EQ(first, bytes);
  for (const auto& [path, content] : *flood->files) EXPECT_TRUE(content.SharesBufferWith(first)) << path;
}

// The fixture's own reading of the log: past the ring's size a mark must still find the lines after it.
TEST_F(ScriptHostTest, TheLogMarkHoldsAfterTheRingIsFull) {
  for (size_t i = 0; i < kLogRingSize + 5; ++i) Log("[test] filler");
  MarkLog();
  Start("m", "print('after the mark')");
  EXPECT_EQ(Logged("[script:m] after the mark"), 1);
  EXPECT_EQ(Logged("[test] filler"), 0);
}

TEST_F(ScriptHostTest, StrictArgumentsAndPrint) {
  MarkLog();
  Start("p", R"(
    print(1, nil, true)
    print(setmetatable({}, {__tostring = function() error("boom") end}), "x")
    print()
    ok1 = pcall(events.on, 1, function() end)
    ok2 = pcall(timer.after, "10", function() end)
    ok3 = pcall(web.show, 1)
    ok4 = pcall(events.on, "name", "not a function")
  )");
  EXPECT_EQ(Logged("[script:p] 1\tnil\ttrue"), 1);
  EXPECT_EQ(Logged("[script:p] ?\tx"), 1);
  EXPECT_EQ(Eval("p", "ok1") + Eval("p", "ok2") + Eval("p", "ok3") + Eval("p", "ok4"), "falsefalsefalsefalse");

  // Even finding the global tostring may fail.
  Start("q", R"(
    tostring = nil
    setmetatable(_G, {__index = function(_, key) if key == "tostring" then error("no tostring") end end})
    print(1, "x")
  )");
  EXPECT_EQ(Logged("[script:q] ?\t?"), 1);
  EXPECT_EQ(Logged("error loading"), 0);
}

TEST_F(ScriptHostTest, APrintIsOneBoundedLineWhateverItHolds) {
  MarkLog();
  Start("h", R"(
    print("bye\n12:00:00.000 [crash] exception C0000005", "\r\27[2J")
    print(string.rep("x", 5e7))
  )");
  const std::vector<std::string> lines = LoggedLines();
  EXPECT_THAT(lines, testing::Contains(testing::EndsWith(
                         " [script:h] bye\n    12:00:00.000 [crash] exception C0000005\t\n    \\x1B[2J")));
  const auto big = std::find_if(lines.begin(), lines.end(),
                                [](const std::string& l) { return l.find("[script:h] xxx") != std::string::npos; });
  ASSERT_NE(big, lines.end());
  EXPECT_LE(big->size(), 13 + kLogMessageLimit + 64);
  EXPECT_TRUE(big->ends_with(fmt::format(" [cut: {} of 50000011 bytes]", kLogMessageLimit))) << big->substr(4000);
}

TEST_F(ScriptHostTest, EventsReachEveryResourceInStartOrder) {
  Start("b", R"(
    got = ""
    events.on("hello", function(x) got = got .. "b" .. tostring(x) end)
    events.onServer("srv", function(a, b) got = got .. "s" .. a .. b end)
  )");
  // A's own handler is not registered yet while its file runs, and its emit reaches only B.
  Start("a", R"(
    got = ""
    events.emit("hello", 1)
    events.on("hello", function(x)
      got = got .. "a" .. tostring(x)
      events.on("hello", function() got = got .. "late" end)
    end)
    events.onServer("srv", function(a, b) got = got .. "s" .. a .. b end)
  )");
  EXPECT_EQ(Eval("b", "got"), "b1.0");  // numbers arrive as floats
  scripts_.OnLocalEvent("hello", {ScriptValue(2.0)});
  EXPECT_EQ(Eval("a", "got"), "a2.0");  // the handler added during delivery did not run
  scripts_.OnServerEvent("a", "srv", {ScriptValue("x"), ScriptValue("y")});
  EXPECT_EQ(Eval("b", "got"), "b1.0b2.0sxy");  // the resource named does not restrict delivery
  scripts_.OnLocalEvent("nobody", {});
}

TEST_F(ScriptHostTest, RestartStartsEmptyAndStopClosesThePage) {
  RecordingWebLayer web;
  game_.web = &web;
  Start("r", R"(
    first = timer.after(10, function() end)
    second = timer.every(10, function() end)
    events.on("e", function() hits = (hits or 0) + 1 end)
  )");
  EXPECT_EQ(Eval("r", "second"), "2");
  Start("r", "again = timer.after(10, function() end)");
  EXPECT_EQ(Eval("r", "again"), "1");
  scripts_.OnLocalEvent("e", {});
  EXPECT_EQ(Eval("r", "hits"), "nil");
  EXPECT_EQ(scripts_.resources().size(), 1u);
  EXPECT_EQ(scripts_.resources()[0]->timers.size(), 1u);
  EXPECT_EQ(web.calls, (std::vector<std::string>{"close r"}));

  scripts_.OnResourceStop("r");
  scripts_.OnResourceStop("never started");
  EXPECT_TRUE(scripts_.resources().empty());

  MarkLog();
  scripts_.SetScriptHiddenHud(4);
  scripts_.OnStopAll();
  EXPECT_EQ(Logged("[scripts] stopping"), 0);
  EXPECT_EQ(scripts_.scriptHiddenHud(), 0u);
  EXPECT_EQ(web.calls.back(), "close all");
}

TEST_F(ScriptHostTest, HandlerErrorsAreLoggedOncePerDistinctText) {
  Start("e", R"(
    n = 0
    events.on("same", function() error("always the same") end)
    events.on("alternate", function() n = n + 1; error("text " .. (n % 2)) end)
  )");
  MarkLog();
  for (int i = 0; i < 3; ++i) scripts_.OnLocalEvent("same", {});
  // The script's own frames only: nothing of ours between the call and the handler.
  EXPECT_THAT(LoggedLines(),
              testing::Contains(testing::EndsWith(" [script:e] error in same: e/main.lua:3: always the same\n    stack "
                                                  "traceback:\n    \t[C]: in function 'error'\n    \te/main.lua:3: in "
                                                  "function <e/main.lua:3>")));
  EXPECT_EQ(Logged("stack traceback:"), 1);
  for (int i = 0; i < 4; ++i) scripts_.OnLocalEvent("alternate", {});
  EXPECT_EQ(Logged("error in alternate"), 4);
}

TEST_F(ScriptHostTest, WebPagesWithAndWithoutALayer) {
  MarkLog();
  Start("w", R"(web.open("index.html"); web.emit("x"); web.close())");
  EXPECT_EQ(Logged("[script:w] web pages aren't available in this edition"), 1);

  RecordingWebLayer web;
  game_.web = &web;
  Start("w", R"(
    web.open("index.html")
    web.open("other.html")
    web.show(true)
    web.focus(false)
    web.emit("nothing")
    web.emit("table", {1, 2, f = print})
    received = {}
    web.on("clicked", function(v) received[#received + 1] = tostring(v) end)
  )");
  EXPECT_EQ(web.calls[1], "open w index.html 1");
  EXPECT_EQ(web.calls[2], "open w other.html 1");
  EXPECT_EQ(web.calls[3], "show w 1");
  EXPECT_EQ(web.calls[4], "focus w 0");
  EXPECT_EQ(web.calls[5], "emit w nothing null");
  EXPECT_EQ(web.calls[6], "emit w table {\"1\":1.0,\"2\":2.0,\"f\":null}");
  EXPECT_EQ(Logged("[script:w] web.emit('table'):"), 1);

  web.inbox = {{"w", "clicked", "7"}, {"w", "clicked", "{bad json"}, {"w", "other", "1"}, {"gone", "clicked", "1"}};
  scripts_.TickScripts(false);
  EXPECT_EQ(Eval("w", "received[1] .. ',' .. received[2]"), "7.0,nil");
  web.focused = true;
  EXPECT_TRUE(scripts_.WantsInput());
}

}  // namespace
}  // namespace qor::test
