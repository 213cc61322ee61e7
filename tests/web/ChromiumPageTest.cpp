// Pages in a real headless Chromium through the Chromium-backed framework library: the resource's HTML is
// drawn with its transparency, a click on its button reaches the resource's Lua handler through qor.emit, the
// handler's web.emit changes what the page draws, the game window's keys reach the page with their DOM key and
// code, a character outside the BMP and one typed with AltGr reach its input field whole, another resource's
// prefix is answered with 404, and a file too large for one DevTools message arrives whole. The Chromium is
// the one that tools/with-chromium started for this program.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "client/scripts/ClientScripts.h"
#include "client/web/CefWebLayer.h"
#include "tests/support/NullGame.h"
#include "tests/support/TempFolder.h"

namespace qor::client {
namespace {

constexpr auto kTimeout = std::chrono::seconds(20);

// 90 MiB: Chromium drops the connection on a DevTools message over 100 MiB, which this would be in base64.
std::string BigFile() {
  std::string big(90u << 20, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31 + (i >> 16));
  return big;
}

std::string BigFileDigest(const std::string& big) {
  uint64_t sum = 0;
  for (size_t i = 0; i < big.size(); i += 4093) sum = (sum + static_cast<uint8_t>(big[i]) * (i % 251 + 1)) % 1000003;
  return std::to_string(big.size()) + ":" + std::to_string(sum);
}

const char* kPage = R"(<!doctype html><html><head><style>
  html, body { margin: 0; background: transparent; }
  div, button { position: absolute; border: 0; margin: 0; padding: 0; }
  #panel { left: 100px; top: 100px; width: 300px; height: 200px; background: #2080c0; }
  #answer { left: 100px; top: 320px; width: 300px; height: 60px; background: #c02020; }
  #press { left: 450px; top: 100px; width: 160px; height: 80px; background: #20a040; }
  #field { position: absolute; left: 450px; top: 200px; width: 160px; height: 30px; }
</style></head><body>
<div id="panel"></div><div id="answer"></div><button id="press">Press</button><input id="field">
<script>
  alert('a page dialog does not hold the page');
  document.getElementById('press').addEventListener('click', function () { qor.emit('pressed', {n: 1}); });
  qor.on('answer', function (v) {
    document.getElementById('answer').style.background = v.colour;
    qor.emit('drawn', v.colour);
  });
  fetch('/other/index.html').then(function (r) { qor.emit('other', r.status); });
  fetch('big.bin').then(function (r) { return r.arrayBuffer(); }).then(function (b) {
    var a = new Uint8Array(b), sum = 0;
    for (var i = 0; i < a.length; i += 4093) sum = (sum + a[i] * (i % 251 + 1)) % 1000003;
    qor.emit('big', a.length + ':' + sum);
  });
  window.addEventListener('keydown', function (e) {
    qor.emit('key', 'down:' + e.keyCode + ':' + e.shiftKey + ':' + e.key + ':' + e.code);
  });
  window.addEventListener('keypress', function (e) { qor.emit('key', 'press:' + e.key); });
  var field = document.getElementById('field');
  field.addEventListener('input', function () {
    var last = Array.from(field.value).pop() || '';
    qor.emit('typed', last.length + ':' + (last.codePointAt(0) || 0).toString(16));
  });
</script></body></html>)";

const char* kScript = R"(
  got = {}
  web.on("pressed", function(v)
    got[#got + 1] = string.format("pressed:%d", v.n)
    web.emit("answer", {colour = "#e0c000"})
  end)
  web.on("drawn", function(v) got[#got + 1] = "drawn:" .. v end)
  web.on("other", function(v) got[#got + 1] = string.format("other:%d", v) end)
  web.on("key", function(v) got[#got + 1] = "key:" .. v end)
  web.on("big", function(v) got[#got + 1] = "big:" .. v end)
  web.on("typed", function(v) got[#got + 1] = "typed:" .. v end)
  web.open("index.html")
  web.show(true)
  web.focus(true)
)";

// One framework start per process, as in the product: the layer and the scripts live for the whole program.
class ChromiumPage : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static test::TempFolder temp;
    std::filesystem::path cefDir = temp.path() / "cef";
    std::filesystem::create_directories(cefDir);
    std::filesystem::copy_file(QOR_LIBCEF_CHROMIUM, cefDir / "libcef.dll");
    layer_ = new CefWebLayer(cefDir.wstring());
    game_ = new test::NullGame();
    game_->web = layer_;
    scripts_ = new ClientScripts(game_, nullptr);
    scripts_->OnResourceStart("other", {{"main.lua", "", true}, {"index.html", "<p>other</p>", false}});
    scripts_->OnResourceStart(
        "hud", {{"main.lua", kScript, true}, {"index.html", kPage, false}, {"big.bin", BigFile(), false}});
  }

  // The render thread's part: script ticks until the condition holds.
  static bool TickUntil(const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + kTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
      scripts_->TickScripts(false);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  // B, G, R, A of the page's last frame at (x, y); 0 while there is none.
  static uint32_t Pixel(int x, int y) {
    uint32_t pixel = 0;
    layer_->ForEachVisibleFrame([&](const std::string& page, int width, int height, const uint8_t* bgra, uint64_t) {
      if (page != "hud" || x >= width || y >= height) return;
      const uint8_t* p = bgra + (static_cast<size_t>(y) * width + x) * 4;
      pixel = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
    });
    return pixel;
  }
  static uint32_t Opaque(uint32_t rgb) { return 0xFF000000u | rgb; }  // 0xRRGGBB as the pixel's word

  static std::string Got(int index) {
    ClientScripts::Resource* resource = scripts_->FindRunning("hud");
    if (!resource) return "<no resource>";
    std::string chunk = "return tostring(got[" + std::to_string(index) + "])";
    if (luaL_dostring(resource->lua, chunk.c_str()) != LUA_OK) return "<error>";
    std::string value = lua_tostring(resource->lua, -1);
    lua_pop(resource->lua, 1);
    return value;
  }
  // What the handlers noted so far, in order.
  static std::vector<std::string> Noted() {
    std::vector<std::string> noted;
    for (std::string entry; noted.size() < 1000 && (entry = Got(static_cast<int>(noted.size()) + 1)) != "nil";) {
      noted.push_back(entry);
      if (entry[0] == '<') break;
    }
    return noted;
  }
  static bool GotAny(const std::string& entry) {
    auto noted = Noted();
    return std::find(noted.begin(), noted.end(), entry) != noted.end();
  }
  static std::string GotAll() {
    std::string all;
    for (auto& entry : Noted()) all += entry + " ";
    return all;
  }

  static inline CefWebLayer* layer_ = nullptr;
  static inline test::NullGame* game_ = nullptr;
  static inline ClientScripts* scripts_ = nullptr;
};

TEST_F(ChromiumPage, DrawsTheHtmlWithItsTransparency) {
  layer_->ResizePages(800, 450);
  ASSERT_TRUE(TickUntil([] { return Pixel(250, 200) == Opaque(0x2080c0); })) << std::hex << Pixel(250, 200);
  EXPECT_EQ(Pixel(530, 140), Opaque(0x20a040));
  EXPECT_EQ(Pixel(250, 350), Opaque(0xc02020));
  // Where the page draws nothing, the game shows through.
  EXPECT_EQ(Pixel(5, 5) >> 24, 0u);
  EXPECT_EQ(Pixel(700, 420) >> 24, 0u);
}

TEST_F(ChromiumPage, AClickReachesTheScriptAndItsAnswerIsDrawn) {
  ASSERT_TRUE(TickUntil([] { return Pixel(250, 350) == Opaque(0xc02020); }));
  // The overlay's mouse, as the frame driver forwards it to the focused page.
  layer_->ForwardMouse(530, 140, false, false, false, 0);
  layer_->ForwardMouse(530, 140, true, false, false, 0);
  layer_->ForwardMouse(530, 140, false, false, false, 0);
  ASSERT_TRUE(TickUntil([] { return GotAny("pressed:1"); }));
  ASSERT_TRUE(TickUntil([] { return Pixel(250, 350) == Opaque(0xe0c000); })) << std::hex << Pixel(250, 350);
  EXPECT_TRUE(TickUntil([] { return GotAny("drawn:#e0c000"); }));
  EXPECT_EQ(Pixel(250, 200), Opaque(0x2080c0));
}

TEST_F(ChromiumPage, KeysOfTheGameWindowReachThePage) {
  ASSERT_TRUE(TickUntil([] { return Pixel(250, 200) == Opaque(0x2080c0); }));
  layer_->ForwardKeyMessage(WM_KEYDOWN, 'K', 0x00250001);
  layer_->ForwardKeyMessage(WM_CHAR, 'k', 0x00250001);
  layer_->ForwardKeyMessage(WM_KEYUP, 'K', 0xC0250001);
  EXPECT_TRUE(TickUntil([] { return GotAny("key:down:75:false:k:KeyK"); })) << GotAll();
  EXPECT_TRUE(TickUntil([] { return GotAny("key:press:k"); })) << GotAll();

  layer_->ForwardKeyMessage(WM_KEYDOWN, VK_RETURN, 0x001C0001);
  layer_->ForwardKeyMessage(WM_CHAR, '\r', 0x001C0001);
  layer_->ForwardKeyMessage(WM_KEYUP, VK_RETURN, 0xC01C0001);
  EXPECT_TRUE(TickUntil([] { return GotAny("key:down:13:false:Enter:Enter"); })) << GotAll();
  EXPECT_TRUE(TickUntil([] { return GotAny("key:press:Enter"); })) << GotAll();
}

// A character outside the BMP, typed through the input method: two character messages, one per surrogate half.
TEST_F(ChromiumPage, ACharacterOutsideTheBmpArrivesWhole) {
  ASSERT_TRUE(TickUntil([] { return Pixel(250, 200) == Opaque(0x2080c0); }));
  layer_->ForwardMouse(530, 215, false, false, false, 0);  // into the field
  layer_->ForwardMouse(530, 215, true, false, false, 0);
  layer_->ForwardMouse(530, 215, false, false, false, 0);
  const std::u16string grin = u"\U0001F600";
  for (char16_t half : grin) {
    layer_->ForwardKeyMessage(WM_KEYDOWN, VK_PACKET, 1);
    layer_->ForwardKeyMessage(WM_CHAR, half, 1);
    layer_->ForwardKeyMessage(WM_KEYUP, VK_PACKET, 0xC0000001);
  }
  EXPECT_TRUE(TickUntil([] { return GotAny("typed:2:1f600"); })) << GotAll();
}

TEST_F(ChromiumPage, AFileOverTheMessageLimitArrivesWhole) {
  const std::string expected = "big:" + BigFileDigest(BigFile());
  EXPECT_TRUE(TickUntil([&] { return GotAny(expected); })) << GotAll();
}

// AltGr holds Control and Alt, as the layer reads them from the thread's key state.
TEST_F(ChromiumPage, ACharacterTypedWithAltGrReachesTheField) {
  ASSERT_TRUE(TickUntil([] { return Pixel(250, 200) == Opaque(0x2080c0); }));
  layer_->ForwardMouse(530, 215, false, false, false, 0);
  layer_->ForwardMouse(530, 215, true, false, false, 0);
  layer_->ForwardMouse(530, 215, false, false, false, 0);
  BYTE state[256] = {};
  state[VK_CONTROL] = state[VK_LCONTROL] = state[VK_MENU] = state[VK_RMENU] = 0x80;
  ASSERT_TRUE(SetKeyboardState(state));
  layer_->ForwardKeyMessage(WM_KEYDOWN, 'Q', 0x00100001);
  layer_->ForwardKeyMessage(WM_CHAR, '@', 0x00100001);
  layer_->ForwardKeyMessage(WM_KEYUP, 'Q', 0xC0100001);
  BYTE released[256] = {};
  SetKeyboardState(released);
  EXPECT_TRUE(TickUntil([] { return GotAny("typed:1:40"); })) << GotAll();
}

// Caps Lock is on in the thread's key state: the key going down names the capital letter.
TEST_F(ChromiumPage, AKeyDownWithCapsLockNamesTheCapital) {
  ASSERT_TRUE(TickUntil([] { return Pixel(250, 200) == Opaque(0x2080c0); }));
  BYTE state[256] = {};
  state[VK_CAPITAL] = 0x01;
  ASSERT_TRUE(SetKeyboardState(state));
  layer_->ForwardKeyMessage(WM_KEYDOWN, 'J', 0x00240001);
  layer_->ForwardKeyMessage(WM_KEYUP, 'J', 0xC0240001);
  BYTE released[256] = {};
  SetKeyboardState(released);
  EXPECT_TRUE(TickUntil([] { return GotAny("key:down:74:false:J:KeyJ"); })) << GotAll();
}

// window.close() from a focused page: the player has his controls back at once, and web.open draws it again.
TEST_F(ChromiumPage, APageThatClosesItselfGivesTheControlsBack) {
  auto run = [](const char* resource, const char* chunk) {
    ClientScripts::Resource* r = scripts_->FindRunning(resource);
    return r && luaL_dostring(r->lua, chunk) == LUA_OK;
  };
  auto green = [] {
    uint32_t pixel = 0;
    layer_->ForEachVisibleFrame([&](const std::string& page, int width, int height, const uint8_t* bgra, uint64_t) {
      if (page != "closer" || width < 20 || height < 20) return;
      const uint8_t* p = bgra + (static_cast<size_t>(10) * width + 10) * 4;
      pixel = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
    });
    return pixel == Opaque(0x20a040);
  };
  ASSERT_TRUE(run("hud", "web.focus(false)"));
  const char* page =
      "<!doctype html><body style='margin:0;background:#20a040'><script>"
      "qor.on('shut', function () { window.close(); });</script></body>";
  scripts_->OnResourceStart(
      "closer", {{"main.lua", "web.open('index.html') web.focus(true)", true}, {"index.html", page, false}});
  ASSERT_TRUE(TickUntil([&] { return green() && scripts_->WantsInput(); }));
  ASSERT_TRUE(run("closer", "web.emit('shut')"));
  EXPECT_TRUE(TickUntil([] { return !scripts_->WantsInput(); }));
  EXPECT_FALSE(green());
  ASSERT_TRUE(run("closer", "web.open('index.html')"));
  EXPECT_TRUE(TickUntil([&] { return green() && scripts_->WantsInput(); }));
  scripts_->OnResourceStop("closer");
  EXPECT_TRUE(run("hud", "web.focus(true)"));
}

// A menu whose Close button emits its last event and calls window.close(), and a script that opens it again on that
// event: the menu is open again, whichever of the two reaches the client first.
TEST_F(ChromiumPage, AMenuThatClosesItselfAndIsOpenedAgainAtOnceIsOpen) {
  auto run = [](const char* chunk) {
    ClientScripts::Resource* r = scripts_->FindRunning("menu");
    return r && luaL_dostring(r->lua, chunk) == LUA_OK;
  };
  auto reopened = [] {
    ClientScripts::Resource* r = scripts_->FindRunning("menu");
    if (!r || luaL_dostring(r->lua, "return opened") != LUA_OK) return false;
    const bool once = lua_tointeger(r->lua, -1) == 1;
    lua_pop(r->lua, 1);
    return once;
  };
  auto shown = [] {
    uint32_t pixel = 0;
    layer_->ForEachVisibleFrame([&](const std::string& page, int width, int height, const uint8_t* bgra, uint64_t) {
      if (page != "menu" || width < 20 || height < 20) return;
      const uint8_t* p = bgra + (static_cast<size_t>(10) * width + 10) * 4;
      pixel = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
    });
    return pixel == Opaque(0x2050e0);
  };
  ClientScripts::Resource* hud = scripts_->FindRunning("hud");
  ASSERT_TRUE(hud && luaL_dostring(hud->lua, "web.focus(false)") == LUA_OK);
  const char* page =
      "<!doctype html><body style='margin:0;background:#2050e0'><script>"
      "qor.on('shut', function () { qor.emit('closed', 1); window.close(); });</script></body>";
  const char* script =
      "opened = 0 web.on('closed', function () opened = opened + 1 web.open('index.html') end) "
      "web.open('index.html') web.focus(true)";
  scripts_->OnResourceStart("menu", {{"main.lua", script, true}, {"index.html", page, false}});
  ASSERT_TRUE(TickUntil([&] { return shown() && scripts_->WantsInput(); }));
  ASSERT_TRUE(run("web.emit('shut')"));
  ASSERT_TRUE(TickUntil(reopened));
  EXPECT_TRUE(TickUntil([&] { return shown() && scripts_->WantsInput(); }));
  scripts_->OnResourceStop("menu");
  EXPECT_TRUE(luaL_dostring(hud->lua, "web.focus(true)") == LUA_OK);
}

// A page that closes itself as soon as it runs, and a script that opens it again every tick meanwhile: once the
// script opens another document of it, that one is open, drawn and hears the script.
TEST_F(ChromiumPage, APageThatKeepsClosingItselfWhileOpenedEveryTickEndsOpen) {
  auto number = [](const char* global) {
    ClientScripts::Resource* r = scripts_->FindRunning("churn");
    if (!r || luaL_dostring(r->lua, (std::string("return ") + global).c_str()) != LUA_OK) return -1;
    const int n = static_cast<int>(lua_tointeger(r->lua, -1));
    lua_pop(r->lua, 1);
    return n;
  };
  auto shown = [] {
    uint32_t pixel = 0;
    layer_->ForEachVisibleFrame([&](const std::string& page, int width, int height, const uint8_t* bgra, uint64_t) {
      if (page != "churn" || width < 20 || height < 20) return;
      const uint8_t* p = bgra + (static_cast<size_t>(10) * width + 10) * 4;
      pixel = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
    });
    return pixel == Opaque(0x20a040);
  };
  const char* closing = "<!doctype html><body><script>qor.emit('up', 1); window.close();</script></body>";
  const char* staying =
      "<!doctype html><body style='margin:0;background:#20a040'><script>"
      "qor.on('hi', function () { qor.emit('heard', 1); });</script></body>";
  // Opened every tick for 200 ticks, each open a new load of it; then opened again at each of its closes, five times.
  const char* script =
      "ups, heard, ticks, again = 0, 0, 0, false "
      "web.on('up', function () ups = ups + 1 again = true end) "
      "web.on('heard', function () heard = heard + 1 end) "
      "loop = timer.every(0, function () ticks = ticks + 1 "
      "  if ticks <= 200 or (again and ups < 5) then again = false web.open('index.html') end "
      "  if ticks > 200 and ups >= 5 then timer.cancel(loop) web.open('stay.html') end end)";
  scripts_->OnResourceStart(
      "churn", {{"main.lua", script, true}, {"index.html", closing, false}, {"stay.html", staying, false}});
  ASSERT_TRUE(TickUntil([&] { return number("ups") >= 5 && number("ticks") > 200; }))
      << number("ups") << " closes in " << number("ticks") << " ticks";
  ASSERT_TRUE(TickUntil(shown));
  ClientScripts::Resource* r = scripts_->FindRunning("churn");
  ASSERT_TRUE(r && luaL_dostring(r->lua, "web.emit('hi')") == LUA_OK);
  EXPECT_TRUE(TickUntil([&] { return number("heard") == 1; }));
  scripts_->OnResourceStop("churn");
}

TEST_F(ChromiumPage, AnotherResourcesPrefixIsNotFound) {
  EXPECT_TRUE(TickUntil([] { return GotAny("other:404"); })) << GotAll();
}

}  // namespace
}  // namespace qor::client
