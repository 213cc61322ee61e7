// The Chromium-backed runtime with the client's real pages against a real headless Chromium, natively: a file
// over the DevTools message limit, Chromium killed by its process id, a renderer crash and navigations of
// every scheme. tools/with-chromium starts the Chromium (and, with --spare, a second one for after the kill).

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

#include "client/web/DispatchScript.h"
#include "client/web/PageOrigin.h"
#include "client/web/View.h"
#include "platform/cef/chromium/ChromiumRuntime.h"
#include "platform/cef/chromium/DevToolsConnection.h"
#include "platform/cef/chromium/JsonFields.h"
#include "tests/support/Occurrences.h"
#include "tests/support/TempFolder.h"

namespace cef_chromium {
namespace {

using namespace std::chrono_literals;
using qor::client::BuildDispatchScript;
using qor::client::PageUrl;
using qor::client::View;
using qor::client::WebFileMap;
using qor::client::WebLayerShared;
using qor::client::WebMessage;

constexpr uint32_t kRed = 0xFFC02020, kGreen = 0xFF20A040;  // B, G, R, A of a pixel as one word

std::string Page(const char* colour, const std::string& script = "") {
  return std::string("<!doctype html><html><head><style>html, body { margin: 0; height: 100%; background: ") + colour +
         "; }</style></head><body><script>window.marker = String(Math.random());" +
         "qor.emit('ready', window.marker);" + script + "</script></body></html>";
}

// A page as the client has it, which also notes the navigations it was asked about and its load ends.
class RecordingView : public View {
 public:
  using View::View;
  bool OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefRequest> request,
                      bool userGesture, bool redirect) override {
    {
      std::lock_guard lock(lock_);
      asked_.push_back(request->GetURL().ToString());
    }
    return View::OnBeforeBrowse(browser, frame, request, userGesture, redirect);
  }
  void OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int status) override {
    View::OnLoadEnd(browser, frame, status);
    if (frame->IsMain()) ++loadEnds;
  }
  bool Asked(const std::string& prefix) {
    std::lock_guard lock(lock_);
    for (auto& url : asked_) {
      if (url.rfind(prefix, 0) == 0) return true;
    }
    return false;
  }
  std::atomic<int> loadEnds{0};  // of the main frame, each once the queued scripts went out

 private:
  std::mutex lock_;
  std::vector<std::string> asked_;
};

bool Until(const std::function<bool()>& done, std::chrono::seconds timeout = 30s) {
  for (auto end = std::chrono::steady_clock::now() + timeout; std::chrono::steady_clock::now() < end;) {
    if (done()) return true;
    std::this_thread::sleep_for(20ms);
  }
  return done();
}

// One runtime per process, as in the product.
class ChromiumPages : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static qor::test::TempFolder temp;
    log_ = temp.path() / "qor_cef.log";
    CefSettings settings;
    CefString(&settings.log_file) = log_.string();
    settings.log_severity = LOGSEVERITY_WARNING;
    started_ = Initialize(settings, nullptr);
  }
  void SetUp() override {
    ASSERT_TRUE(started_);
    shared_->width = 400;
    shared_->height = 300;
  }
  void TearDown() override {
    for (auto& view : views_) view->CloseViewBrowser();
  }

  CefRefPtr<RecordingView> Open(const std::string& name, WebFileMap files, const std::string& path = "index.html") {
    CefRefPtr<RecordingView> view = new RecordingView(shared_, name, std::make_shared<const WebFileMap>(files));
    views_.push_back(view);
    CefWindowInfo window;
    CefBrowserSettings settings;
    settings.windowless_frame_rate = 60;
    EXPECT_TRUE(CreateBrowser(window, view, PageUrl(name, path), settings));
    return view;
  }
  static uint32_t Pixel(CefRefPtr<RecordingView> view, int x = 200, int y = 150) {
    uint32_t pixel = 1;  // none yet
    view->UseFrame([&](int width, int height, const uint8_t* bgra, uint64_t) {
      if (x >= width || y >= height) return;
      const uint8_t* p = bgra + (static_cast<size_t>(y) * width + x) * 4;
      pixel = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
    });
    return pixel;
  }
  // The data of the page's first message of that event since the last look, taken from the inbox.
  std::optional<std::string> Got(const std::string& page, const std::string& event) {
    for (auto& message : shared_->Take()) got_.push_back(message);
    for (auto it = got_.begin(); it != got_.end(); ++it) {
      if (it->page != page || it->event != event) continue;
      std::string json = it->json;
      got_.erase(it);
      return json;
    }
    return std::nullopt;
  }
  std::optional<std::string> WaitFor(const std::string& page, const std::string& event) {
    std::optional<std::string> json;
    Until([&] { return (json = Got(page, event)).has_value(); });
    return json;
  }
  static long LogCount(const std::string& part) {
    std::ifstream file(log_, std::ios::binary);
    std::string log((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return qor::test::Occurrences(log, part);
  }

  static inline bool started_ = false;
  static inline std::filesystem::path log_;
  std::shared_ptr<WebLayerShared> shared_ = std::make_shared<WebLayerShared>();
  std::vector<CefRefPtr<RecordingView>> views_;
  std::vector<WebMessage> got_;
};

// Chromium drops its connection on a message over 100 MiB; the page still gets every byte, and goes on.
TEST_F(ChromiumPages, AFileOverTheMessageLimitIsServed) {
  std::string big(90u << 20, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31 + (i >> 16));
  uint64_t sum = 0;
  for (size_t i = 0; i < big.size(); i += 4093) sum = (sum + static_cast<uint8_t>(big[i]) * (i % 251 + 1)) % 1000003;
  const std::string fetch = R"(
    fetch('big.bin').then(function (r) { return r.arrayBuffer(); }).then(function (b) {
      var a = new Uint8Array(b), sum = 0;
      for (var i = 0; i < a.length; i += 4093) sum = (sum + a[i] * (i % 251 + 1)) % 1000003;
      qor.emit('big', [a.length, sum]);
    });)";
  auto view = Open("hud", {{"index.html", Page("#c02020", fetch)}, {"big.bin", big}});
  auto answer = WaitFor("hud", "big");
  ASSERT_TRUE(answer);
  EXPECT_EQ(*answer, "[" + std::to_string(big.size()) + "," + std::to_string(sum) + "]");
  view->ExecuteOrQueueScript("qor.emit('after', 1)");
  EXPECT_TRUE(WaitFor("hud", "after"));
  EXPECT_EQ(LogCount("lost the DevTools connection"), 0);
}

// A document over the inline limit comes through the loopback server too, and the page still sees its own URL.
TEST_F(ChromiumPages, ALargeDocumentIsServedUnderItsOwnUrl) {
  const std::string padding = "<!--" + std::string(3u << 20, 'x') + "-->";
  auto view = Open("hud", {{"index.html", Page("#c02020", "qor.emit('where', location.href);") + padding}});
  auto where = WaitFor("hud", "where");
  ASSERT_TRUE(where);
  EXPECT_EQ(*where, "\"" + PageUrl("hud", "index.html") + "\"");
  EXPECT_TRUE(Until([&] { return Pixel(view) == kRed; })) << std::hex << Pixel(view);
}

// Killed, Chromium is logged once; the page is cleared instead of keeping its last frame, what it cannot take
// is logged once, and a later load and a later page connect to the Chromium that is there then.
TEST_F(ChromiumPages, AKilledChromiumIsLoggedOnceAndALaterOpenConnectsAgain) {
  const char* pid = std::getenv("QOR_CHROMIUM_PID");
  const char* spare = std::getenv("QOR_SPARE_DEVTOOLS_URL");
  ASSERT_TRUE(pid && spare) << "run by tools/with-chromium --spare";
  auto view = Open("hud", {{"index.html", Page("#c02020")}, {"green.html", Page("#20a040")}});
  ASSERT_TRUE(Until([&] { return Pixel(view) == kRed; })) << std::hex << Pixel(view);

  ASSERT_EQ(kill(std::atoi(pid), SIGKILL), 0);
  ASSERT_TRUE(Until([&] { return LogCount("lost the DevTools connection to Chromium") == 1; }));
  EXPECT_TRUE(Until([&] { return Pixel(view) == 0; })) << std::hex << Pixel(view);
  CefRefPtr<CefBrowserHost> host = view->GetViewHost();
  ASSERT_TRUE(host);
  for (int i = 0; i < 2; ++i) {
    host->SendKeyEvent(CefKeyEvent());
    view->ExecuteOrQueueScript("qor.emit('lost', 1)");
  }
  EXPECT_TRUE(Until([&] { return LogCount("input for ") == 1 && LogCount("a script for ") == 1; }));

  setenv(kEndpointVariable, spare, 1);
  view->LoadViewUrl(PageUrl("hud", "green.html"));
  EXPECT_TRUE(Until([&] { return Pixel(view) == kGreen; })) << std::hex << Pixel(view);
  auto later = Open("later", {{"index.html", Page("#c02020")}});
  EXPECT_TRUE(Until([&] { return Pixel(later) == kRed; })) << std::hex << Pixel(later);
  EXPECT_EQ(LogCount("lost the DevTools connection to Chromium"), 1);
  EXPECT_EQ(LogCount("input for "), 1);
  EXPECT_EQ(LogCount("a script for "), 1);
}

// As with the framework, the browser outlives its renderer: the next load starts a new one and draws.
TEST_F(ChromiumPages, ARendererCrashKeepsTheBrowser) {
  auto view = Open("hud", {{"index.html", Page("#c02020")}, {"green.html", Page("#20a040")}});
  ASSERT_TRUE(Until([&] { return Pixel(view) == kRed; })) << std::hex << Pixel(view);

  // A DevTools client of its own crashes the page's renderer.
  DevToolsConnection crasher;
  ASSERT_TRUE(crasher.Open(
      *ParseDevToolsUrl(std::getenv(kEndpointVariable)), [](auto&&...) {}, 10s));
  auto targets = crasher.Call("Target.getTargets", nlohmann::json::object(), "", 10s);
  ASSERT_TRUE(targets);
  std::string target;
  for (auto& info : Field(*targets, "targetInfos")) {
    if (Text(info, "url") == PageUrl("hud", "index.html")) target = Text(info, "targetId");
  }
  ASSERT_FALSE(target.empty());
  auto attached = crasher.Call("Target.attachToTarget", {{"targetId", target}, {"flatten", true}}, "", 10s);
  ASSERT_TRUE(attached);
  crasher.Send("Page.crash", nlohmann::json::object(), Text(*attached, "sessionId"));
  ASSERT_TRUE(Until([&] { return LogCount("the renderer of " + PageUrl("hud", "index.html") + " crashed") == 1; }));

  // A script for the dead renderer is never answered; the load must not wait for it.
  view->ExecuteOrQueueScript("qor.emit('late', 1)");
  view->LoadViewUrl(PageUrl("hud", "green.html"));
  EXPECT_TRUE(Until([&] { return Pixel(view) == kGreen; })) << std::hex << Pixel(view);
  EXPECT_TRUE(view->GetViewHost());
}

// window.close() from the page: the browser goes, and with it the page's last frame.
TEST_F(ChromiumPages, APageThatClosesItselfIsClearedAndHasNoBrowser) {
  auto view = Open("hud", {{"index.html", Page("#c02020", "qor.on('shut', function () { window.close(); });")}});
  ASSERT_TRUE(WaitFor("hud", "ready"));
  ASSERT_TRUE(Until([&] { return Pixel(view) == kRed; })) << std::hex << Pixel(view);
  EXPECT_FALSE(view->BrowserGone());
  view->ExecuteOrQueueScript(BuildDispatchScript("shut", "null"));
  EXPECT_TRUE(Until([&] { return view->BrowserGone(); }));
  EXPECT_EQ(Pixel(view), 1u) << "no frame is kept";
  EXPECT_FALSE(view->GetViewHost());
}

// Events a script sends while its page loads, and while it points the page at another file, reach the page in the
// order sent: each document counts what it got in the tab's session storage and notes any number out of order.
TEST_F(ChromiumPages, EventsArriveInOrderAcrossLoads) {
  const std::string count = R"(
    qor.on('n', function (v) {
      var last = Number(sessionStorage.last === undefined ? -1 : sessionStorage.last);
      if (v <= last) qor.emit('disorder', [last, v]);
      sessionStorage.last = v;
      sessionStorage.count = Number(sessionStorage.count || 0) + 1;
    });
    qor.on('report', function () { qor.emit('report', [Number(sessionStorage.last), Number(sessionStorage.count)]); });)";
  auto view = Open("hud", {{"index.html", Page("#c02020", count)}, {"two.html", Page("#20a040", count)}});
  ASSERT_TRUE(WaitFor("hud", "ready"));
  int sent = 0;
  for (int load = 0; load < 6; ++load) {
    view->LoadViewUrl(PageUrl("hud", load % 2 ? "index.html" : "two.html"));
    // Through the load and its end, fewer than the bound on the scripts that wait for it.
    for (auto end = std::chrono::steady_clock::now() + 300ms; std::chrono::steady_clock::now() < end;) {
      view->ExecuteOrQueueScript(BuildDispatchScript("n", std::to_string(sent++)));
      std::this_thread::sleep_for(1ms);
    }
  }
  view->ExecuteOrQueueScript(BuildDispatchScript("report", "null"));
  auto report = WaitFor("hud", "report");
  ASSERT_TRUE(report);
  EXPECT_EQ(*report, "[" + std::to_string(sent - 1) + "," + std::to_string(sent) + "]");
  EXPECT_FALSE(Got("hud", "disorder"));
}

// A load asked for while the document still works through the events sent before it: each of them runs in that
// document, and what it sends back reaches the client, in order. Each event keeps the page busy for a millisecond,
// so that the load comes while most of them still wait.
TEST_F(ChromiumPages, EventsSentBeforeALoadReachTheirDocument) {
  const std::string echo = R"(
    qor.on('n', function (v) {
      for (var t = performance.now(); performance.now() - t < 1;) {}
      qor.emit('got', [v, window.marker]);
    });)";
  auto view = Open("hud", {{"index.html", Page("#c02020", echo)}, {"two.html", Page("#20a040", echo)}});
  auto marker = WaitFor("hud", "ready");
  ASSERT_TRUE(marker);
  constexpr int kBurst = 100;
  for (int load = 0; load < 3; ++load) {
    SCOPED_TRACE(load);
    ASSERT_TRUE(Until([&] { return view->loadEnds == load + 1; }));
    for (int i = 0; i < kBurst; ++i) view->ExecuteOrQueueScript(BuildDispatchScript("n", std::to_string(i)));
    view->LoadViewUrl(PageUrl("hud", load % 2 ? "index.html" : "two.html"));
    auto next = WaitFor("hud", "ready");
    ASSERT_TRUE(next);
    for (int i = 0; i < kBurst; ++i) {
      auto got = Got("hud", "got");
      ASSERT_TRUE(got) << "event " << i << " of " << kBurst;
      EXPECT_EQ(*got, "[" + std::to_string(i) + "," + *marker + "]");
    }
    EXPECT_FALSE(Got("hud", "got"));
    marker = next;
  }
}

// Chromium loads a path with dot segments, backslashes or line breaks as its plain form; the scripts given after
// such a load still go to the document it made.
TEST_F(ChromiumPages, ScriptsReachALoadWhoseUrlChromiumRewrote) {
  auto view = Open("hud", {{"index.html", Page("#c02020")}, {"two.html", Page("#20a040")}});
  ASSERT_TRUE(WaitFor("hud", "ready"));
  struct Case {
    const char* path;
    const char* document;
  };
  const Case cases[] = {
      {"sub/../two.html", "/hud/two.html"},     {"./index.html", "/hud/index.html"},
      {"sub\\..\\two.html", "/hud/two.html"},   {"in\ndex.html", "/hud/index.html"},
      {"sub/%2E%2e/two.html", "/hud/two.html"}, {"tw%6F.html", "/hud/tw%6F.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    view->LoadViewUrl(PageUrl("hud", c.path));
    view->ExecuteOrQueueScript("qor.emit('here', location.pathname)");
    auto here = WaitFor("hud", "here");
    ASSERT_TRUE(here);
    EXPECT_EQ(*here, std::string("\"") + c.document + "\"");
  }
}

// Chromium downloads a file it does not show (no extension, one outside the type table) instead of loading it, and
// the framework denies the download: the page stays the document it was and goes on hearing its script, and so does
// a document it then goes to itself. A path that is not UTF-8 reaches Chromium with its bytes replaced.
TEST_F(ChromiumPages, ALoadThatNeverCommitsLeavesThePageHearing) {
  auto view = Open("hud", {{"index.html", Page("#c02020")},
                           {"two.html", Page("#20a040")},
                           {"\xEF\xBF\xBD.html", Page("#2050e0")},
                           {"menu", "m"},
                           {"ui.xhtml", "<p>x</p>"},
                           {"Index.HTML", "<p>i</p>"}});
  auto marker = WaitFor("hud", "ready");
  ASSERT_TRUE(marker);
  for (const char* path : {"menu", "ui.xhtml", "Index.HTML"}) {
    SCOPED_TRACE(path);
    view->LoadViewUrl(PageUrl("hud", path));
    view->ExecuteOrQueueScript("qor.emit('here', window.marker)");
    EXPECT_EQ(WaitFor("hud", "here"), marker);
  }
  view->LoadViewUrl(PageUrl("hud", "menu"));
  view->ExecuteOrQueueScript("location.href = 'two.html'");
  auto two = WaitFor("hud", "ready");
  ASSERT_TRUE(two);
  EXPECT_NE(two, marker);
  view->ExecuteOrQueueScript("qor.emit('here', window.marker)");
  EXPECT_EQ(WaitFor("hud", "here"), two);

  view->LoadViewUrl(PageUrl("hud", "\xFF.html"));
  view->ExecuteOrQueueScript("qor.emit('where', location.pathname)");
  EXPECT_EQ(WaitFor("hud", "where"), "\"/hud/%EF%BF%BD.html\"");
  EXPECT_FALSE(Got("hud", "here")) << "a held script ran twice";
}

// A burst of loads, each aborting the one before: the scripts given after the last one wait for a document it
// made to have loaded, not the old one's or one still loading.
TEST_F(ChromiumPages, ScriptsAfterABurstOfLoadsWaitForTheLastOne) {
  auto view = Open("hud", {{"index.html", Page("#c02020")}, {"two.html", Page("#20a040")}, {"menu", "m"}});
  auto first = WaitFor("hud", "ready");
  ASSERT_TRUE(first);
  for (int i = 0; i < 100; ++i) view->LoadViewUrl(PageUrl("hud", i % 2 ? "menu" : "two.html"));
  view->LoadViewUrl(PageUrl("hud", "two.html"));
  view->ExecuteOrQueueScript("qor.emit('here', [location.pathname, window.marker])");
  auto here = WaitFor("hud", "here");
  ASSERT_TRUE(here);
  const auto where = nlohmann::json::parse(*here);
  EXPECT_EQ(where[0], "/hud/two.html") << *here;
  EXPECT_TRUE(where[1].is_string() && where[1] != nlohmann::json::parse(*first)) << *here;
}

// Resource names that hold characters with a meaning in URLs: the page still gets its start document and the
// files it names relative to it.
TEST_F(ChromiumPages, ResourceNamesKeepTheirFiles) {
  const std::string css =
      "fetch('style.css').then(function (r) { return r.text(); }).then(function (t) { qor.emit('css', t); });";
  using namespace std::string_literals;
  const std::string names[] = {"a\\b",
                               "x/../y",
                               ".",
                               "a?b",
                               "a#b",
                               "100%",
                               "my page",
                               "n\0ul"s,
                               "line\nbreak\r\t",
                               "\xff\xfe%",
                               std::string(4000, 'w')};
  for (const std::string& name : names) {
    SCOPED_TRACE(name.substr(0, 40));
    auto view = Open(name, {{"index.html", Page("#c02020", css)}, {"style.css", "b{}"}});
    EXPECT_TRUE(WaitFor(name, "ready"));
    EXPECT_EQ(WaitFor(name, "css"), "\"b{}\"");
    view->CloseViewBrowser();
  }
}

// Navigations whose document Chromium fetches nowhere reach the client's OnBeforeBrowse all the same, loads and
// the page's own alike; the page refuses them and stays the document it was.
TEST_F(ChromiumPages, EveryMainFrameNavigationIsAsked) {
  auto view = Open("hud", {{"index.html", Page("#c02020")}});
  auto marker = WaitFor("hud", "ready");
  ASSERT_TRUE(marker);
  struct Case {
    const char* load;    // given to the frame's LoadURL
    const char* script;  // or run by the page
    const char* asked;   // the start of the URL asked about, if any
  };
  const Case cases[] = {
      {"data:text/html,<p>data</p>", nullptr, "data:text/html"},
      {"about:blank", nullptr, "about:blank"},
      {"chrome://version", nullptr, "chrome://version"},
      {"javascript:qor.emit('ran', 1)", nullptr, "javascript:qor.emit"},
      {nullptr, "location.href = 'about:blank#page'", "about:blank#page"},
      {nullptr, "location.href = URL.createObjectURL(new Blob(['<p>blob</p>'], {type: 'text/html'}))",
       "blob:https://pages.qor.invalid/"},
      // Back to where the browser was before its first load: nowhere.
      {nullptr, "history.back()", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.load ? c.load : c.script);
    if (c.load) {
      view->LoadViewUrl(c.load);
    } else {
      view->ExecuteOrQueueScript(c.script);
    }
    if (c.asked) {
      EXPECT_TRUE(Until([&] { return view->Asked(c.asked); }));
    }
    view->ExecuteOrQueueScript("qor.emit('here', window.marker)");
    EXPECT_EQ(WaitFor("hud", "here"), marker);
  }
  EXPECT_FALSE(Got("hud", "ran"));
}

}  // namespace
}  // namespace cef_chromium
