// The whole road of a page event through the runtime: a client script opens its resource's page, the page's
// emit (the native function that window.qor wraps) reaches the script's web.on handler, and the script's
// web.emit reaches the page's main frame as a _dispatch call.

#include <gtest/gtest.h>

#include "client/scripts/ClientScripts.h"
#include "client/web/DispatchScript.h"
#include "page_bridge/PageBridgeApp.h"
#include "tests/support/NullGame.h"
#include "tests/web/WebLayerFixture.h"

namespace qor::client {
namespace {

class PageRoad : public test::WebLayerFixture {
 protected:
  void SetUp() override {
    WebLayerFixture::SetUp();
    cef_runtime::SetSubprocessProgram(RunPageBridge);
    game_.web = &Layer();
  }
  void TearDown() override {
    scripts_.OnStopAll();
    game_.web = nullptr;
    WebLayerFixture::TearDown();
  }
  std::string Eval(const std::string& expression, const std::string& name = "hud") {
    ClientScripts::Resource* resource = scripts_.FindRunning(name);
    if (!resource) return "<no resource>";
    if (luaL_dostring(resource->lua, ("return tostring(" + expression + ")").c_str()) != LUA_OK) return "<error>";
    std::string value = lua_tostring(resource->lua, -1);
    lua_pop(resource->lua, 1);
    return value;
  }

  test::NullGame game_;
  ClientScripts scripts_{&game_, nullptr};
};

TEST_F(PageRoad, ScriptAndPageTalkBothWays) {
  scripts_.OnResourceStart("hud", {{"main.lua", R"(
      got = {}
      web.on("clicked", function(v) got[#got + 1] = v.button .. ":" .. tostring(v.count == 2) end)
      web.open("ui/index.html")
      web.emit("hello", {name = "Joe"})
    )",
                                    true},
                                   {"ui/index.html", "<p>hud</p>", false}});
  Idle();
  auto page = MainFrame(Browser(1));
  EXPECT_EQ(page.url, "https://pages.qor.invalid/hud/ui/index.html");
  EXPECT_EQ(cef_runtime::Fetch(1, page.url).body, "<p>hud</p>");
  ASSERT_EQ(page.scripts.size(), 1u);
  EXPECT_EQ(page.scripts[0].code, BuildDispatchScript("hello", "{\"name\":\"Joe\"}"));

  auto call = cef_runtime::CallPageFunction(1, "", "__qorSend", {"clicked", "{\"button\":\"ok\",\"count\":2}"});
  EXPECT_TRUE(call.called);
  EXPECT_FALSE(call.threw);
  Idle();
  scripts_.TickScripts(false);
  EXPECT_EQ(Eval("#got"), "1");
  EXPECT_EQ(Eval("got[1]"), "ok:true");

  // Stopping the resource closes its page.
  scripts_.OnResourceStop("hud");
  Idle();
  EXPECT_TRUE(Browser(1).closed);
}

// What a page sent goes with it when its resource stops: the resource started again under that name does not get
// it, while another resource's page events still arrive, in their order.
TEST_F(PageRoad, EventsOfAClosedPageDoNotReachTheResourceStartedAgain) {
  const auto start = [this](const std::string& name) {
    scripts_.OnResourceStart(name, {{"main.lua", R"(
        got = ""
        web.on("clicked", function(v) got = got .. v end)
        web.open("index.html")
      )",
                                     true},
                                    {"index.html", "<p>page</p>", false}});
    Idle();
  };
  const auto click = [](int browser, const char* json) {
    ASSERT_TRUE(cef_runtime::CallPageFunction(browser, "", "__qorSend", {"clicked", json}).called) << browser;
    Idle();
  };
  start("hud");    // browser 1
  start("other");  // browser 2
  click(1, "\"a\"");
  click(2, "\"b\"");
  start("hud");  // browser 3
  click(2, "\"c\"");
  scripts_.TickScripts(false);
  EXPECT_EQ(Eval("got"), "") << "the new run of hud";
  EXPECT_EQ(Eval("got", "other"), "bc");

  click(3, "\"d\"");
  click(2, "\"e\"");
  start("hud");    // browser 4; other's event waits for the tick
  start("other");  // browser 5, and that event goes too
  scripts_.TickScripts(false);
  EXPECT_EQ(Eval("got"), "");
  EXPECT_EQ(Eval("got", "other"), "");

  click(5, "\"f\"");
  scripts_.OnStopAll();
  start("other");
  scripts_.TickScripts(false);
  EXPECT_EQ(Eval("got", "other"), "") << "stopping all closes every page and drops what they sent";
}

}  // namespace
}  // namespace qor::client
