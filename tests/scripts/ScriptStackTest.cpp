// Script code that nests through the script API, on a thread with the game's 1 MiB stack: the nesting is
// refused with a script error before the stack runs out, and the host works on afterwards.

#include <fmt/format.h>
#include <gmock/gmock.h>

#include "tests/scripts/GameThreadStack.h"
#include "tests/scripts/ScriptHostFixture.h"

namespace qor::test {
namespace {

using client::ClientScripts;

// Between two nested entries one state recurses on its own as deep as Lua lets it; whichever way it does, that
// must fit the room each entry keeps for it.
TEST_F(ScriptHostTest, EachStatesDeepestRecursionFitsTheRoomKeptForIt) {
  const std::pair<const char*, const char*> shapes[] = {
      {"gsub", R"(local function f() levels = levels + 1 return (string.gsub("x", "x", f)) end f())"},
      {"__index", R"(local t t = setmetatable({}, {__index = function(_, k) levels = levels + 1 return t[k] end})
                     return t[1])"},
      {"format", R"(local o o = setmetatable({}, {__tostring = function()
                      levels = levels + 1 return string.format("%s", o) end}) tostring(o))"},
      {"concat", R"(local t t = setmetatable({}, {__index = function()
                      levels = levels + 1 return table.concat(t, "", 1, 1) end}) return t[1])"},
      {"sort", R"(local function less(a, b) levels = levels + 1 table.sort({2, 1}, less) return a < b end
                  table.sort({2, 1}, less))"},
      {"load", R"(local function read() levels = levels + 1 local f, e = load(read) if not f then error(e, 0) end end
                  read())"},
      {"coroutines", R"(local function f() levels = levels + 1 coroutine.wrap(f)() end f())"},
      {"print", R"(local o o = setmetatable({}, {__tostring = function() levels = levels + 1 print(o) return "" end})
                   print(o))"},
      {"pcall", R"(local function f() levels = levels + 1 local ok, e = pcall(f) if not ok then error(e, 0) end end
                   f())"},
      // Past the 200 calls an error's handler may nest 20 more: string.gsub calling back through a table's
      // __index, a long pattern match at every level, takes the most of all.
      {"handler", R"(local subject, pattern = string.rep("a", 190), string.rep("a?", 190)
                     local t t = setmetatable({}, {__index = function()
                       levels = levels + 1 string.find(subject, pattern) return (string.gsub("x", "x", t)) end})
                     xpcall(string.gsub, function() return (string.gsub("x", "x", t)) end, "x", "x", t))"},
  };
  constexpr size_t kWithin = ClientScripts::kStateRecursionBytes * 3;
  RunOnThreadWithStack(kWithin * 2, [&] {
    for (const auto& [name, shape] : shapes) {
      Start("deep", fmt::format("levels = 0\nevents.on('go', function()\n{}\nend)", shape));
      const size_t used = PeakStackUse(kWithin, [&] { scripts_.OnLocalEvent("go", {}); });
      const int levels = std::stoi(Eval("deep", "levels"));
      EXPECT_GT(levels, 60) << name << ": the recursion went as deep as Lua lets it";
      EXPECT_LT(used, ClientScripts::kStateRecursionBytes) << name << " took " << used / levels << " bytes a level";
    }
  });
}

// A coroutine recursing through string.gsub's callbacks that emits to itself: every hop nests about 180 C levels
// again on the main thread, and the first emit comes from 130 levels down already. A bound counted from the first
// nested delivery let the thread's stack run out.
constexpr char kGsubEmitter[] = R"(
  hops = 0
  local function deep(n)
    if n > 0 then return (string.gsub("x", "x", function() return deep(n - 1) end)) end
    hops = hops + 1
    events.emit("again")
    return ""
  end
  events.on("again", function() coroutine.wrap(deep)(185) end)
  events.on("later", function() later = (later or 0) + 1 end)
  timer.after(0, function() coroutine.wrap(deep)(130) end)
)";

TEST_F(ScriptHostTest, ACoroutineEmittingToItselfThroughGsubIsRefusedAndTheGameGoesOn) {
  RunOnThreadWithStack(kGameThreadStackBytes, [&] {
    Start("g", kGsubEmitter);
    MarkLog();
    scripts_.TickScripts(false);
    EXPECT_EQ(Logged("events.emit nested too deeply"), 1);
    const int hops = std::stoi(Eval("g", "hops"));
    EXPECT_GT(hops, 1) << "it nested before it was refused";
    EXPECT_EQ(Eval("g", "(function() events.emit('later') return later end)()"), "1");

    scripts_.OnLocalEvent("again", {});  // the same again, from the network's side
    EXPECT_GT(std::stoi(Eval("g", "hops")), hops);
    EXPECT_EQ(Eval("g", "(function() events.emit('later') return later end)()"), "2");
  });
}

// Lua stops the recursion of one state at about 200 calls, but a cycle through eight resources nests eight
// times that on the native stack.
TEST_F(ScriptHostTest, EventsEmittedInACycleThroughResourcesStopBeforeTheStackDoes) {
  RunOnThreadWithStack(kGameThreadStackBytes, [&] {
    constexpr int kResources = 8;
    for (int i = 0; i < kResources; ++i) {
      Start(fmt::format("r{}", i), fmt::format(R"(
        deepest = 0
        events.on("e{}", function(depth)
          deepest = math.max(deepest, depth)
          events.emit("e{}", depth + 1)
        end)
      )",
                                               i, (i + 1) % kResources));
    }
    for (int round = 0; round < 2; ++round) {  // the second finds the nesting count back at zero
      MarkLog();
      scripts_.OnLocalEvent("e0", {ScriptValue(1.0)});
      EXPECT_EQ(Logged("events.emit nested too deeply"), round == 0 ? 1 : 0);  // the same error is logged once
      int deepest = 0;
      for (int i = 0; i < kResources; ++i)
        deepest = std::max(deepest, std::stoi(Eval(fmt::format("r{}", i), "math.tointeger(deepest)")));
      EXPECT_EQ(deepest, ClientScripts::kMaxNesting);
    }
  });
}

// Each state may also nest its own 200 calls through metamethods before it emits, so the count of nested
// deliveries alone does not bound the native stack: sixty such resources overflowed it.
TEST_F(ScriptHostTest, EventsEmittedFromDeepInsideEachStateStopBeforeTheStackDoes) {
  RunOnThreadWithStack(kGameThreadStackBytes, [&] {
    constexpr int kResources = 60;
    for (int i = 0; i < kResources; ++i) {
      Start(fmt::format("r{}", i), fmt::format(R"(
        reached = false
        local deep = setmetatable({{}}, {{__index = function(t, n)
          if n > 0 then return t[n - 1] end
          reached = true
          events.emit("e{}")
          return 0
        end}})
        events.on("e{}", function() return deep[150] end)
      )",
                                               (i + 1) % kResources, i));
    }
    MarkLog();
    scripts_.OnLocalEvent("e0", {});
    EXPECT_EQ(Eval("r0", "reached"), "true");
    EXPECT_EQ(Eval(fmt::format("r{}", kResources - 1), "reached"), "false");
    EXPECT_EQ(Logged("events.emit nested too deeply"), 1);
  });
}

// A thread with less stack left than a nested entry needs (a game thread deep in its own calls) refuses every emit,
// nested or not: the first tick says how much the thread has, and the refusal names the shortage, not a depth that
// no script reached.
TEST_F(ScriptHostTest, OnAThreadShortOfStackTheRefusalSaysSo) {
  RunOnThreadWithStack(kGameThreadStackBytes, [&] {
    RunBelowStackUsed(kGameThreadStackBytes - ClientScripts::kEntryStackBytes / 2, [&] {
      Start("s", R"(
      events.on("x", function() got = true end)
      timer.after(0, function() ok, err = pcall(events.emit, "x") end)
    )");
      MarkLog();
      scripts_.TickScripts(false);
      scripts_.TickScripts(false);
      const std::vector<std::string> lines = LoggedLines();
      const auto room = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("[scripts] stack left on the render thread at the first script tick: ") != std::string::npos;
      });
      ASSERT_NE(room, lines.end());
      EXPECT_EQ(Logged("[scripts] stack left on the render thread"), 1) << "once, at the first tick";
      const size_t kib = std::stoul(room->substr(room->find("tick: ") + 6));
      EXPECT_LT(kib, ClientScripts::kEntryStackBytes / 2 / 1024);
      EXPECT_GT(kib, 0u);
      EXPECT_EQ(Eval("s", "got"), "nil");
      EXPECT_EQ(Eval("s", "ok"), "false");
      EXPECT_THAT(Eval("s", "err"),
                  testing::AllOf(testing::StartsWith("events.emit: only "),
                                 testing::EndsWith(fmt::format(" KiB of stack left on this thread, {} KiB needed",
                                                               ClientScripts::kEntryStackBytes / 1024))));
      EXPECT_EQ(Logged("nested too deeply"), 0);
    });
  });
}

// The game's render thread, 1 MiB of stack, calling into the host: the first tick finds room for an entry, says so,
// and an emit from it runs; its nesting ends in an error of the script, never in the words of a stack shortage.
TEST_F(ScriptHostTest, OnAGameSizedThreadTheFirstTickFindsRoomAndEmitsRun) {
  RunOnThreadWithStack(kGameThreadStackBytes, [&] {
    Start("r", R"(
      depth = 0
      events.on("x", function() depth = depth + 1 events.emit("x") end)
      timer.after(0, function() ok, err = pcall(events.emit, "x") end)
    )");
    MarkLog();
    scripts_.TickScripts(false);
    const std::vector<std::string> lines = LoggedLines();
    const auto room = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
      return line.find("[scripts] stack left on the render thread at the first script tick: ") != std::string::npos;
    });
    ASSERT_NE(room, lines.end());
    const size_t kib = std::stoul(room->substr(room->find("tick: ") + 6));
    EXPECT_GE(kib, ClientScripts::kEntryStackBytes / 1024);
    EXPECT_LT(kib, kGameThreadStackBytes / 1024);
    EXPECT_GE(std::stoi(Eval("r", "depth")), 1) << "the unnested emit ran";
    EXPECT_EQ(Eval("r", "ok"), "true") << "the handler's own error is caught inside it";
    EXPECT_EQ(Logged("[script:r] error in x: "), 1) << "the recursion ended once";
    EXPECT_EQ(Logged("KiB of stack left on this thread"), 0);
  });
}

}  // namespace
}  // namespace qor::test
