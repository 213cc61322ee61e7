// References, finalizers and argument values against the lifetime of a resource's state; these
// faults show as use-after-free or null dereferences, so the suite runs them under ASan.

#include "tests/scripts/ScriptHostFixture.h"

namespace qor::test {
namespace {

TEST_F(ScriptHostTest, ReferencesMadeInCoroutinesOutliveTheCoroutine) {
  Start("co", R"(
    fired = 0
    coroutine.wrap(function() timer.after(0, function() fired = fired + 1 end) end)()
    coroutine.wrap(function() timer.after(100000, function() end) end)()
    coroutine.wrap(function() events.on("e", function(x) got = x end) end)()
    local co = coroutine.create(function() events.onServer("s", function() end); coroutine.yield() end)
    coroutine.resume(co)
    co = nil
    collectgarbage()
    collectgarbage()
  )");
  scripts_.TickScripts(false);  // the fired one-shot timer lets its reference go
  EXPECT_EQ(Eval("co", "fired"), "1");
  scripts_.OnLocalEvent("e", {ScriptValue(5.0)});
  EXPECT_EQ(Eval("co", "got"), "5.0");
  scripts_.OnResourceStop("co");  // the pending timer and the handlers let theirs go
  EXPECT_TRUE(scripts_.resources().empty());
}

// Each finalizer calls the script API while its state closes; none of it may act.
constexpr char kFinalizer[] = R"(
  events.on("bye", function(from) print("bye from " .. from) end)
  keepAlive = setmetatable({}, {__gc = function()
    note()
    events.on("bye", function() end)
    events.onServer("bye", function() end)
    timer.after(0, function() end)
    events.emit("bye", RESOURCE_NAME)
    web.open("index.html")
    web.emit("bye")
    print("finalizer printed")
  end})
)";

TEST_F(ScriptHostTest, FinalizersWhileAStateClosesDoNothing) {
  RecordingWebLayer web;
  game_.web = &web;
  for (const char* name : {"a", "b", "c"}) {
    Start(name, kFinalizer);
    AddNote(name);
  }
  MarkLog();
  scripts_.OnResourceStop("b");
  EXPECT_EQ(notes_, 1);
  EXPECT_EQ(web.calls, (std::vector<std::string>{"close b"}));

  scripts_.OnStopAll();  // a and c: each emits while the other is being destroyed
  EXPECT_EQ(notes_, 3);
  EXPECT_EQ(web.calls, (std::vector<std::string>{"close b", "close all"}));
  EXPECT_EQ(Logged("bye from"), 0);
  EXPECT_EQ(Logged("finalizer printed"), 0);

  Start("d", kFinalizer);
  AddNote("d");
  Start("d", "restarted = true");  // a restart closes the old state the same way
  EXPECT_EQ(notes_, 4);
  EXPECT_EQ(Eval("d", "restarted"), "true");
}

TEST_F(ScriptHostTest, ArgumentsAreConvertedOncePerResource) {
  RecordingWebLayer web;
  game_.web = &web;
  const char* script = R"(
    seen = {}
    local function keep(t) seen[#seen + 1] = t end
    events.on("local", keep)
    events.on("local", keep)
    events.onServer("server", keep)
    events.onServer("server", keep)
    web.on("page", keep)
    web.on("page", keep)
  )";
  Start("one", script);
  Start("two", script);
  auto table = std::make_shared<ScriptValue::Table>();
  table->emplace_back(ScriptValue("k"), ScriptValue(1.0));
  scripts_.OnLocalEvent("local", {ScriptValue(table)});
  scripts_.OnServerEvent("one", "server", {ScriptValue(table)});
  web.inbox = {{"one", "page", R"({"k":1})"}};
  scripts_.TickScripts(false);
  EXPECT_EQ(Eval("one", "#seen"), "6");
  EXPECT_EQ(Eval("one", "seen[1] == seen[2] and seen[3] == seen[4] and seen[5] == seen[6]"), "true");
  EXPECT_EQ(Eval("one", "seen[1] ~= seen[3] and seen[1].k"), "1.0");
  EXPECT_EQ(Eval("two", "#seen"), "4");
}

}  // namespace
}  // namespace qor::test
