// The ui table over a real Dear ImGui context run headless, and without one.

#include <imgui.h>
#include <imgui_internal.h>

#include "tests/scripts/GameThreadStack.h"
#include "tests/scripts/ScriptHostFixture.h"
#include "tests/support/HeadlessImGui.h"

namespace qor::test {
namespace {

TEST_F(ScriptHostTest, UiOutsideAFrameDrawsNothingAndPassesValuesThrough) {
  Start("u", R"(
    input = ui.input("Name##n", "hello", 2)
    slider = ui.sliderInt("s", 2.9, 0, 10)
    nanSlider = ui.sliderInt("s", 0/0, -5, 10)
    hugeSlider = ui.sliderInt("s", 1e300, 0, 10)
    check = ui.checkbox("c", true)
    pressed = ui.button("b", 0/0)
    combo = ui.combo("c", {"a", 3, "c"}, 9)
    emptyCombo = ui.combo("c", {}, -3)
    width, height = ui.screenSize()
    ui.window("w", function() ran = true end)
    ui.text("fine")
    textNumber = pcall(ui.text, 5)
    ui.setInputEnabled(true)
  )");
  const std::pair<const char*, const char*> cases[] = {
      {"input", "hello"}, {"slider", "2"},      {"nanSlider", "0"},      {"hugeSlider", "2147483647"},
      {"check", "true"},  {"pressed", "false"}, {"combo", "3"},          {"emptyCombo", "1"},
      {"width", "0.0"},   {"ran", "nil"},       {"textNumber", "false"},
  };
  for (const auto& [expression, want] : cases) EXPECT_EQ(Eval("u", expression), want) << expression;
  EXPECT_TRUE(scripts_.WantsInput());
  scripts_.OnResourceStop("u");
  EXPECT_FALSE(scripts_.WantsInput());
}

class ScriptUiTest : public ScriptHostTest {
 protected:
  ~ScriptUiTest() override { scripts_.OnStopAll(); }
  HeadlessImGui imgui_{ImVec2(3840, 2160)};
  // One overlay frame with the script tick inside it.
  void Frame() {
    ImGui::NewFrame();
    scripts_.TickScripts(false);
    ImGui::Render();
  }
  // The window shown under this title, of whichever resource drew it.
  ImGuiWindow* Window(const char* title) {
    for (ImGuiWindow* window : GImGui->Windows) {
      if (std::string_view(window->Name, ImGui::FindRenderedTextEnd(window->Name)) == title) return window;
    }
    return nullptr;
  }
  // `where()` gives the id of the window being drawn, `last()` that of the widget drawn last.
  void AddImGuiProbes(const std::string& name) {
    lua_State* L = scripts_.FindRunning(name)->lua;
    lua_pushcfunction(L, [](lua_State* state) {
      lua_pushinteger(state, GImGui->CurrentWindow->ID);
      return 1;
    });
    lua_setglobal(L, "where");
    lua_pushcfunction(L, [](lua_State* state) {
      lua_pushinteger(state, GImGui->LastItemData.ID);
      return 1;
    });
    lua_setglobal(L, "last");
  }
};

// Two resources that draw the same window and widgets each get their own, so that neither draws into the
// other's window or takes its clicks; within one resource ImGui's own rules for titles stand.
TEST_F(ScriptUiTest, WindowsAndWidgetsAreEachResourcesOwn) {
  for (const char* name : {"a", "b"}) {
    Start(name, R"(
      ui.onDraw(function()
        ui.window("Settings", function()
          settings = where()
          ui.button("Go")
          go = last()
        end)
        ui.window("Settings", function() again = where() end)
        ui.window("Score 1###score", function() score1 = where() end)
        ui.window("Score 2###score", function() score2 = where() end)
        ui.window("Stats##1", function() stats1 = where() end)
        ui.window("Stats##2", function() stats2 = where() end)
        ui.checkbox("loose", false)
        loose = last()
      end)
    )");
    AddImGuiProbes(name);
  }
  Frame();
  for (const char* same : {"settings", "go", "score1", "stats1", "loose"})
    EXPECT_NE(Eval("a", same), Eval("b", same)) << same;
  EXPECT_EQ(Eval("a", "settings == again"), "true");
  EXPECT_EQ(Eval("a", "score1 == score2"), "true");
  EXPECT_EQ(Eval("a", "stats1 ~= stats2"), "true");
  const auto shown = std::count_if(GImGui->Windows.begin(), GImGui->Windows.end(), [](ImGuiWindow* window) {
    return window->Active && std::string_view(window->Name, ImGui::FindRenderedTextEnd(window->Name)) == "Settings";
  });
  EXPECT_EQ(shown, 2);
}

TEST_F(ScriptUiTest, WindowsArePlacedForA1080LineScreen) {
  Start("u", R"(
    ui.onDraw(function()
      ui.window("sized", {width = 400, height = 300}, function() ui.text("in") end)
      ui.window("placed", {x = 100, y = 50}, function() end)
      ui.window("free", {center = false}, function() end)
      ui.window("broken", function() error("inside") end)
      combo = ui.combo("Pick##p", {"a", 3, "c"}, 9)
      typed = ui.input("##n", "abc")
      width, height = ui.screenSize()
    end)
  )");
  // A window's function cannot yield: it runs outside the coroutine that drew the window.
  Start("y", R"(
    ui.onDraw(coroutine.wrap(function()
      while true do
        ui.window("yielding", function() coroutine.yield() end)
        coroutine.yield()
      end
    end))
  )");
  MarkLog();
  Frame();
  Frame();  // the errors repeat: logged once, and ImGui's window stack stays whole
  ImGuiWindow* sized = Window("sized");
  ASSERT_NE(sized, nullptr);
  EXPECT_EQ(sized->Size.x, 800);
  EXPECT_EQ(sized->Size.y, 600);
  EXPECT_EQ(sized->Pos.x, 1520);
  EXPECT_EQ(sized->Pos.y, 780);
  EXPECT_TRUE(sized->Flags & ImGuiWindowFlags_NoResize);
  EXPECT_TRUE(sized->Flags & ImGuiWindowFlags_NoMove);
  ImGuiWindow* placed = Window("placed");
  EXPECT_EQ(placed->Pos.x, 200);
  EXPECT_EQ(placed->Pos.y, 100);
  EXPECT_TRUE(placed->Flags & ImGuiWindowFlags_NoMove);
  EXPECT_FALSE(placed->Flags & ImGuiWindowFlags_NoResize);
  EXPECT_FALSE(Window("free")->Flags & (ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize));
  EXPECT_EQ(Logged("[script:u] error in ui.window: u/main.lua:6: inside"), 1);
  EXPECT_EQ(Logged("[script:y] error in ui.window: attempt to yield from outside a coroutine"), 1);
  EXPECT_EQ(Eval("u", "combo"), "3");
  EXPECT_EQ(Eval("u", "typed"), "abc");
  EXPECT_EQ(Eval("u", "width .. 'x' .. height"), "3840.0x2160.0");
}

TEST_F(ScriptUiTest, AClickedButtonReportsOnePress) {
  ImGui::GetIO().DisplaySize = ImVec2(1920, 1080);
  Start("b", R"(
    presses = 0
    ui.onDraw(function()
      ui.window("w", {x = 0, y = 0, width = 300, height = 200}, function()
        if ui.button("Go", 120) then presses = presses + 1 end
      end)
    end)
  )");
  Frame();
  ImGuiIO& io = ImGui::GetIO();
  // Below the title bar and inside the window's padding: on the button.
  io.AddMousePosEvent(30, 35);
  Frame();
  io.AddMouseButtonEvent(0, true);
  Frame();
  EXPECT_EQ(Eval("b", "presses"), "0");
  io.AddMouseButtonEvent(0, false);
  Frame();
  Frame();
  EXPECT_EQ(Eval("b", "presses"), "1");
}

TEST_F(ScriptUiTest, TypedTextStopsAtTheClampedMaximumLength) {
  ImGui::GetIO().DisplaySize = ImVec2(1920, 1080);
  for (const auto& [limit, typed, kept] : {std::tuple{"0", 3, 1}, {"nil", 70, 64}, {"5000", 1100, 1024}}) {
    Start("i", std::string("text = ''\nui.onDraw(function() ui.window('w', {x = 0, y = 0, width = 300, height = 200}, "
                           "function() text = ui.input('##n', text, ") +
                   limit + ") end) end)");
    ImGuiIO& io = ImGui::GetIO();
    Frame();
    io.AddMousePosEvent(50, 35);  // on the field, the window's first item
    Frame();
    io.AddMouseButtonEvent(0, true);
    Frame();
    io.AddMouseButtonEvent(0, false);
    Frame();
    for (int i = 0; i < typed; ++i) io.AddInputCharacter('x');
    Frame();
    Frame();
    EXPECT_EQ(Eval("i", "#text"), std::to_string(kept)) << limit;
    io.AddMousePosEvent(1000, 1000);  // away, so the next run starts unfocused
    io.AddMouseButtonEvent(0, true);
    Frame();
    io.AddMouseButtonEvent(0, false);
    Frame();
  }
}

// Values a script may well pass that Dear ImGui itself refuses.
TEST_F(ScriptUiTest, ArgumentsImGuiRefusesStillDraw) {
  Start("o", R"(
    ui.onDraw(function()
      wide = ui.sliderInt("s", 5, math.mininteger, math.maxinteger)
      low = ui.sliderInt("t", -7, -2^40, 0)
      ui.window("", function()
        untitled = true
        pressed = ui.button("")
        checked = ui.checkbox("\0hidden", true)
      end)
      ui.window("\0x", function() end)
    end)
  )");
  Frame();
  Frame();
  EXPECT_EQ(Eval("o", "wide"), "5");
  EXPECT_EQ(Eval("o", "low"), "-7");
  EXPECT_EQ(Eval("o", "untitled"), "true");
  EXPECT_EQ(Eval("o", "pressed"), "false");
  EXPECT_EQ(Eval("o", "checked"), "true");
}

TEST_F(ScriptUiTest, PercentSignsAreShownNotFormatted) {
  Start("p", R"(
    ui.onDraw(function()
      ui.window("100%s%n", {x = 0, y = 0, width = 900, height = 900}, function()
        note()  -- from here on every drawn text is kept (until the window ends)
        ui.text("text %s%n%d")
        ui.textColored(1, 0, 0, "coloured %n")
        ui.button("button %n%s")
        ui.checkbox("checkbox %n", true)
        ui.combo("combo %n##%s", {"item %n%s"})
        ui.sliderInt("slider %n", 1, 0, 3)
        ui.input("input %s##%n", "typed %n")
        note()
      end)
    end)
  )");
  static std::string drawn;
  lua_State* L = scripts_.FindRunning("p")->lua;
  lua_pushcfunction(L, [](lua_State*) {
    if (GImGui->LogEnabled) {
      drawn = GImGui->LogBuffer.c_str();
    } else {
      ImGui::LogToBuffer();
    }
    return 0;
  });
  lua_setglobal(L, "note");
  Frame();
  Frame();
  for (const char* text : {"text %s%n%d", "coloured %n", "button %n%s", "checkbox %n", "combo %n", "item %n%s",
                           "slider %n", "input %s", "typed %n"})
    EXPECT_NE(drawn.find(text), std::string::npos) << text << " in " << drawn;
  EXPECT_NE(Window("100%s%n"), nullptr);
}

// Every coroutine that draws a window hands its function to the main thread, where Lua counts C calls from where
// the main thread stood; so each hop may nest its own deep calls again, the first from deep already, and the
// native stack ran out with no error. The nesting stops with one, drawn windows and ImGui's window stack whole,
// frame after frame.
TEST_F(ScriptUiTest, WindowsNestedThroughCoroutinesStopBeforeTheStackDoes) {
  RunOnThreadWithStack(kGameThreadStackBytes, [&] {
    Start("c", R"(
      depth = 0
      local function hop(n)
        depth = math.max(depth, n)
        local function deep(k)
          if k > 0 then return (string.gsub("x", "x", function() return deep(k - 1) end)) end
          ui.window("w" .. n, function() hop(n + 1) end)
          return ""
        end
        coroutine.wrap(deep)(n == 1 and 130 or 185)
      end
      ui.onDraw(function() hop(1) end)
    )");
    MarkLog();
    Frame();
    const int reached = std::stoi(Eval("c", "depth"));
    EXPECT_GT(reached, 1);
    EXPECT_NE(Window(fmt::format("w{}", reached - 1).c_str()), nullptr);
    EXPECT_EQ(Logged("ui.window nested too deeply"), 1);
    Frame();
    EXPECT_EQ(Eval("c", "depth"), std::to_string(reached)) << "the same depth again";
  });
}

}  // namespace
}  // namespace qor::test
