#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <future>
#include <nlohmann/json.hpp>
#include <thread>

#include "client/web/DispatchScript.h"
#include "client/web/InputForwarding.h"
#include "client/web/View.h"
#include "client/web/WebLayerShared.h"
#include "include/cef_app.h"
#include "include/cef_client.h"
#include "tests/web/WebLayerFixture.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace qor::client {
namespace {

using cef_runtime::RuntimeThread;

const std::string kHud = "https://pages.qor.invalid/hud/";
const std::string kMap = "https://pages.qor.invalid/map/";

class WebLayer : public test::WebLayerFixture {};

std::string Setting(const cef_string_t& field) { return CefString(&field).ToString(); }

TEST_F(WebLayer, MissingFrameworkFolderLogsOnceAndOpensNothing) {
  auto missing = temp_.path() / "nowhere";
  CefWebLayer layer(missing.wstring());
  layer.Open("hud", Files({{"index.html", "x"}}), "index.html");
  layer.Open("hud", Files({{"index.html", "x"}}), "index.html");
  layer.Open("map", Files({}), "index.html");
  std::string expected = "[web] can't load " + (missing / "libcef.dll").string() + " (error 126)";
  EXPECT_EQ(NewLog(), std::vector<std::string>{expected});
  EXPECT_FALSE(cef_runtime::IsInitialized());
  EXPECT_FALSE(layer.HasFocusedPage());
  layer.Emit("hud", "e", "null");
  EXPECT_TRUE(layer.TakeMessages().empty());
}

TEST_F(WebLayer, FailedStartLogsExitCodeOnce) {
  cef_runtime::FailNextInitialize(7);
  Layer().Open("hud", Files({}), "index.html");
  Layer().Open("hud", Files({}), "index.html");
  EXPECT_EQ(NewLog(), std::vector<std::string>{"[web] Chromium failed to start (code 7)"});
  EXPECT_TRUE(cef_runtime::Browsers().empty());
}

TEST_F(WebLayer, StartsTheFrameworkOnFirstOpenWithItsSettings) {
  auto appData = temp_.path() / "appdata";
#ifdef _WIN32
  SetEnvironmentVariableW(L"LOCALAPPDATA", appData.wstring().c_str());
#else
  setenv("LOCALAPPDATA", appData.string().c_str(), 1);
#endif
  CefWebLayer& layer = Layer();
  EXPECT_FALSE(cef_runtime::IsInitialized());
  layer.Open("hud", Files({{"index.html", "<p>hi</p>"}}), "index.html");
  EXPECT_EQ(NewLog(), (std::vector<std::string>{"[web] Chromium started", "[web] opening " + kHud + "index.html"}));

  CefSettings s = cef_runtime::InitializeSettings();
  EXPECT_EQ(s.no_sandbox, 1);
  EXPECT_EQ(Setting(s.browser_subprocess_path), (cefDir_ / "qor_cef.exe").string());
  EXPECT_EQ(s.multi_threaded_message_loop, 1);
  EXPECT_EQ(s.windowless_rendering_enabled, 1);
  EXPECT_EQ(Setting(s.resources_dir_path), cefDir_.string());
  EXPECT_EQ(Setting(s.locales_dir_path), (cefDir_ / "locales").string());
  EXPECT_EQ(Setting(s.log_file), (temp_.path() / "qor_cef.log").string());
  EXPECT_EQ(s.log_severity, LOGSEVERITY_WARNING);
  EXPECT_EQ(Setting(s.root_cache_path), (appData / "qor" / "cef").string());
  EXPECT_EQ(Setting(s.cache_path), "");
  EXPECT_EQ(
      cef_runtime::CommandLineSwitches(""),
      (std::vector<std::string>{"--disable-features=CalculateNativeWinOcclusion",
                                "--disable-backgrounding-occluded-windows", "--disable-background-timer-throttling",
                                "--disable-renderer-backgrounding", "--disable-gpu", "--disable-gpu-compositing"}));

  Idle();
  auto b = Browser(1);
  EXPECT_TRUE(b.windowless);
  EXPECT_EQ(b.runtimeStyle, CEF_RUNTIME_STYLE_ALLOY);
  EXPECT_EQ(b.frameRate, 60);
  EXPECT_TRUE(b.created);
  EXPECT_EQ(MainFrame(b).url, kHud + "index.html");
  EXPECT_EQ(MainFrame(b).document, 1);
}

// A page without a browser cannot take the player's input; opening it again asks for a browser again.
TEST_F(WebLayer, RefusedBrowserKeepsThePageRegistered) {
  Layer().Open("warm", Files({}), "a.html");
  cef_runtime::RefuseBrowserCreation(true);
  Layer().Open("hud", Files({{"index.html", "a"}}), "index.html");
  EXPECT_EQ(NewLog().back(), "[web] could not open " + kHud + "index.html");
  Layer().Focus("hud", true);
  EXPECT_FALSE(Layer().HasFocusedPage());
  Layer().Emit("hud", "early", "1");
  cef_runtime::RefuseBrowserCreation(false);
  Layer().Open("hud", Files({{"index.html", "a"}}), "index.html");
  EXPECT_EQ(NewLog().back(), "[web] opening " + kHud + "index.html");
  Idle();
  ASSERT_EQ(cef_runtime::Browsers().size(), 2u);
  auto b = Browser(2);
  EXPECT_TRUE(b.created);
  EXPECT_EQ(MainFrame(b).url, kHud + "index.html");
  ASSERT_EQ(MainFrame(b).scripts.size(), 1u);
  EXPECT_EQ(MainFrame(b).scripts[0].code, BuildDispatchScript("early", "1"));
  EXPECT_TRUE(Layer().HasFocusedPage());
  Layer().Close("hud");
  EXPECT_FALSE(Layer().HasFocusedPage());
}

// The framework lets go of a page whose creation failed after it was accepted, without any callback.
TEST_F(WebLayer, APageTheFrameworkLetGoOfHasNoBrowserComing) {
  CefRefPtr<View> view = new View(std::make_shared<WebLayerShared>(), "hud", Files({}));
  CefRefPtr<CefClient> framework = view.get();
  EXPECT_FALSE(view->BrowserGone());
  framework = nullptr;
  EXPECT_TRUE(view->BrowserGone());
  view->ExpectBrowser();
  EXPECT_TRUE(view->BrowserGone()) << "nobody holds it for a browser yet";
}

// window.close() from the page, as the framework sees it: a close the layer did not ask for.
TEST_F(WebLayer, APageThatClosesItselfGivesInputBackAndOpensAgain) {
  Layer().Open("hud", Files({{"index.html", "a"}, {"two.html", "b"}}), "index.html");
  Layer().Open("map", Files({{"index.html", "b"}}), "index.html");
  Idle();
  Layer().Focus("hud", true);
  auto framesOf = [&](const std::string& page) {
    int n = 0;
    Layer().ForEachVisibleFrame(
        [&](const std::string& name, int, int, const uint8_t*, uint64_t) { n += name == page; });
    return n;
  };
  ASSERT_TRUE(Layer().HasFocusedPage());
  ASSERT_EQ(framesOf("hud"), 1);

  cef_runtime::GetBrowserObject(1)->GetHost()->CloseBrowser(true);
  Idle();
  EXPECT_TRUE(Browser(1).closed);
  EXPECT_FALSE(Layer().HasFocusedPage());
  EXPECT_EQ(framesOf("hud"), 0);
  // The next focused page takes the input instead.
  Layer().Focus("map", true);
  Layer().ForwardKeyMessage(kWmKeyDown, 0x41, 1);
  EXPECT_EQ(Browser(2).input.size(), 1u);
  Layer().Focus("map", false);
  Layer().Emit("hud", "queued", "1");

  Layer().Open("hud", Files({{"index.html", "a"}, {"two.html", "b"}}), "two.html");
  EXPECT_EQ(NewLog().back(), "[web] opening " + kHud + "two.html");
  Idle();
  ASSERT_EQ(cef_runtime::Browsers().size(), 3u);
  auto b = Browser(3);
  EXPECT_TRUE(b.created);
  EXPECT_EQ(MainFrame(b).url, kHud + "two.html");
  ASSERT_EQ(MainFrame(b).scripts.size(), 1u);
  EXPECT_EQ(MainFrame(b).scripts[0].code, BuildDispatchScript("queued", "1"));
  EXPECT_EQ(framesOf("hud"), 1);
  EXPECT_TRUE(Layer().HasFocusedPage());
}

TEST_F(WebLayer, ServesOnlyItsOwnFilesUnderThePrivateOrigin) {
  Layer().Open("hud", Files({{"index.html", "<h1>hud</h1>"}, {"img/logo.png", "PNG"}, {"my file.css", "b{}"}}),
               "index.html");
  Layer().Open("map", Files({{"secret.txt", "map only"}}), "secret.txt");
  Idle();
  struct Case {
    std::string url;
    bool byPage;
    int status;
    std::string mime;
    std::string body;
  } cases[] = {
      {kHud + "index.html?x=1#top", true, 200, "text/html", "<h1>hud</h1>"},
      {kHud + "img/logo.png", true, 200, "image/png", "PNG"},
      {kHud + "my%20file.css", true, 200, "text/css", "b{}"},
      {kHud + "missing.js", true, 404, "text/plain", "Not found"},
      {kHud + "IMG/logo.png", true, 404, "text/plain", "Not found"},
      {kMap + "secret.txt", true, 404, "text/plain", "Not found"},
      {"https://pages.qor.invalid/hud", true, 404, "text/plain", "Not found"},
      {"https://cdn.example.com/hud/index.html", false, 0, "", ""},
  };
  for (const Case& c : cases) {
    cef_runtime::Response r = cef_runtime::Fetch(1, c.url);
    EXPECT_EQ(r.byPage, c.byPage) << c.url;
    EXPECT_EQ(r.status, c.status) << c.url;
    EXPECT_EQ(r.mimeType, c.mime) << c.url;
    EXPECT_EQ(r.body, c.body) << c.url;
    if (c.status == 200) {
      EXPECT_EQ(r.statusText, "OK");
      EXPECT_EQ(r.headers, (std::multimap<std::string, std::string>{{"Access-Control-Allow-Origin", "*"}}));
    } else if (c.status == 404) {
      EXPECT_EQ(r.statusText, "Not Found");
      EXPECT_TRUE(r.headers.empty());
    }
  }
  EXPECT_EQ(cef_runtime::Fetch(2, kMap + "secret.txt").body, "map only");
  std::string frame = cef_runtime::AddSubFrame(1, kHud + "index.html");
  EXPECT_EQ(cef_runtime::Fetch(1, kHud + "img/logo.png", frame).status, 200);
}

TEST_F(WebLayer, MainFrameStaysInsideTheOriginAndPopupsAreRefused) {
  Layer().Open("hud", Files({{"index.html", "a"}, {"next.html", "b"}}), "index.html");
  Idle();
  cef_runtime::Navigate(1, "https://example.com/");
  cef_runtime::Navigate(1, "https://pages.qor.invalid.example.com/hud/index.html");
  Idle();
  auto b = Browser(1);
  EXPECT_EQ(b.cancelledNavigations,
            (std::vector<std::string>{"https://example.com/", "https://pages.qor.invalid.example.com/hud/index.html"}));
  EXPECT_EQ(MainFrame(b).url, kHud + "index.html");

  cef_runtime::Navigate(1, kHud + "next.html");
  std::string frame = cef_runtime::AddSubFrame(1, "https://ads.example.com/banner");
  Idle();
  b = Browser(1);
  EXPECT_EQ(MainFrame(b).url, kHud + "next.html");
  EXPECT_EQ(b.frames.at(1).id, frame);
  EXPECT_EQ(b.frames.at(1).url, "https://ads.example.com/banner");
  EXPECT_EQ(b.cancelledNavigations.size(), 2u);

  EXPECT_FALSE(cef_runtime::RequestPopup(1, kHud + "next.html"));
  EXPECT_EQ(Browser(1).popupsCreated, 0);
}

TEST_F(WebLayer, ReopenPointsTheSamePageAtTheNewFile) {
  Layer().Open("hud", Files({{"index.html", "a"}}), "index.html");
  Idle();
  Layer().Focus("hud", true);
  Layer().Show("hud", false);
  Idle();
  EXPECT_TRUE(Browser(1).hidden);
  EXPECT_FALSE(Layer().HasFocusedPage());
  size_t logged = NewLog().size();

  Layer().Open("hud", Files({{"other.html", "new map"}}), "other.html");
  Idle();
  EXPECT_EQ(NewLog().size(), logged);
  EXPECT_EQ(cef_runtime::Browsers().size(), 1u);
  auto b = Browser(1);
  EXPECT_FALSE(b.hidden);
  EXPECT_TRUE(b.focused);
  EXPECT_TRUE(Layer().HasFocusedPage());
  EXPECT_EQ(MainFrame(b).url, kHud + "other.html");
  EXPECT_EQ(cef_runtime::Fetch(1, kHud + "other.html").body, "new map");
  EXPECT_EQ(cef_runtime::Fetch(1, kHud + "index.html").status, 404);
}

TEST_F(WebLayer, ReopenBeforeTheBrowserExistsLoadsTheNewUrlOnArrival) {
  Layer().Open("warm", Files({}), "x.html");
  Idle();
  auto release = cef_runtime::HoldThread(RuntimeThread::Ui);
  Layer().Open("hud", Files({{"index.html", "a"}, {"two.html", "b"}}), "index.html");
  Layer().Open("hud", Files({{"index.html", "a"}, {"two.html", "b"}}), "two.html");
  release();
  Idle();
  EXPECT_EQ(MainFrame(Browser(2)).url, kHud + "two.html");
}

TEST_F(WebLayer, CloseBeforeTheBrowserExistsClosesItOnArrival) {
  Layer().Open("warm", Files({}), "x.html");
  Idle();
  auto release = cef_runtime::HoldThread(RuntimeThread::Ui);
  Layer().Open("hud", Files({{"index.html", "a"}}), "index.html");
  Layer().Close("hud");
  release();
  Idle();
  auto b = Browser(2);
  EXPECT_TRUE(b.created);
  EXPECT_TRUE(b.closed);
  EXPECT_TRUE(b.closeForced);
  EXPECT_EQ(cef_runtime::GetClient(2), nullptr);
  EXPECT_FALSE(Browser(1).closed);
}

TEST_F(WebLayer, ScriptsWaitForTheLoadAndRunInOrder) {
  Layer().Open("warm", Files({}), "x.html");
  Idle();
  auto release = cef_runtime::HoldThread(RuntimeThread::Ui);
  Layer().Open("hud", Files({{"index.html", "a"}}), "index.html");
  Layer().Emit("hud", "first", "1");
  Layer().Emit("hud", "second", "{\"x\":2}");
  release();
  Idle();
  Layer().Emit("hud", "third", "null");
  Idle();
  auto scripts = MainFrame(Browser(2)).scripts;
  ASSERT_EQ(scripts.size(), 3u);
  EXPECT_EQ(scripts[0].code, BuildDispatchScript("first", "1"));
  EXPECT_EQ(scripts[1].code, BuildDispatchScript("second", "{\"x\":2}"));
  EXPECT_EQ(scripts[2].code, BuildDispatchScript("third", "null"));
  for (auto& s : scripts) {
    EXPECT_EQ(s.url, kHud + "index.html");
    EXPECT_EQ(s.line, 0);
    EXPECT_EQ(s.document, 1);
  }

  // During a reload the scripts wait for its end and run in the new document.
  auto holdRenderer = cef_runtime::HoldThread(RuntimeThread::Renderer);
  cef_runtime::Navigate(2, kHud + "index.html");
  cef_runtime::Flush(RuntimeThread::Ui);
  cef_runtime::Flush(RuntimeThread::Io);
  cef_runtime::Flush(RuntimeThread::Ui);  // committed: its load has started
  Layer().Emit("hud", "fourth", "4");
  holdRenderer();
  Idle();
  scripts = MainFrame(Browser(2)).scripts;
  ASSERT_EQ(scripts.size(), 4u);
  EXPECT_EQ(scripts[3].code, BuildDispatchScript("fourth", "4"));
  EXPECT_EQ(scripts[3].document, 2);
}

// The page's main frame as the framework hands it to the load handler, with the URL it has committed; `during`
// runs once, as the first taken script goes out, where another thread's script may come.
class CommittedFrame : public CefFrame {
 public:
  CommittedFrame(CefRefPtr<CefFrame> frame, std::string url, std::function<void()> during)
      : frame_(frame), url_(std::move(url)), during_(std::move(during)) {}
  bool IsValid() override { return frame_->IsValid(); }
  void LoadURL(const CefString& url) override { frame_->LoadURL(url); }
  void ExecuteJavaScript(const CefString& code, const CefString& url, int line) override {
    frame_->ExecuteJavaScript(code, url, line);
    if (auto during = std::exchange(during_, nullptr)) during();
  }
  bool IsMain() override { return frame_->IsMain(); }
  bool IsFocused() override { return frame_->IsFocused(); }
  CefString GetName() override { return frame_->GetName(); }
  CefString GetIdentifier() override { return frame_->GetIdentifier(); }
  CefRefPtr<CefFrame> GetParent() override { return frame_->GetParent(); }
  CefString GetURL() override { return url_; }
  CefRefPtr<CefBrowser> GetBrowser() override { return frame_->GetBrowser(); }
  CefRefPtr<CefV8Context> GetV8Context() override { return frame_->GetV8Context(); }
  void SendProcessMessage(CefProcessId target, CefRefPtr<CefProcessMessage> message) override {
    frame_->SendProcessMessage(target, message);
  }

 private:
  CefRefPtr<CefFrame> frame_;
  std::string url_;
  std::function<void()> during_;
  IMPLEMENT_REFCOUNTING(CommittedFrame);
};

// Scripts taken at the load end go out before one given while they do.
TEST_F(WebLayer, AScriptGivenWhileTheLoadEndsDoesNotOvertakeTheWaitingOnes) {
  Layer().Open("hud", Files({{"index.html", "a"}, {"two.html", "b"}}), "index.html");
  Idle();
  // The runtime's own handling of the load waits; the test plays its start and end.
  auto holdUi = cef_runtime::HoldThread(RuntimeThread::Ui);
  Layer().Open("hud", Files({{"index.html", "a"}, {"two.html", "b"}}), "two.html");
  for (int i = 0; i < 3; ++i) Layer().Emit("hud", "n", std::to_string(i));
  CefRefPtr<CefBrowser> browser = cef_runtime::GetBrowserObject(1);
  CefRefPtr<CefFrame> frame =
      new CommittedFrame(browser->GetMainFrame(), kHud + "two.html", [&] { Layer().Emit("hud", "n", "3"); });
  CefRefPtr<CefLoadHandler> load = cef_runtime::GetClient(1)->GetLoadHandler();
  load->OnLoadStart(browser, frame, TT_EXPLICIT);
  load->OnLoadEnd(browser, frame, 200);
  Layer().Emit("hud", "n", "4");
  cef_runtime::Flush(RuntimeThread::Renderer);
  std::vector<std::string> got;
  const auto b = Browser(1);
  for (auto& script : MainFrame(b).scripts) got.push_back(script.code);
  std::vector<std::string> sent;
  for (int i = 0; i < 5; ++i) sent.push_back(BuildDispatchScript("n", std::to_string(i)));
  EXPECT_EQ(got, sent);
  holdUi();
}

// A script given right after Open of another file goes to the new document, not to the one being left.
TEST_F(WebLayer, AScriptAfterOpenOfAnotherFileWaitsForItsDocument) {
  Layer().Open("hud", Files({{"index.html", "a"}, {"two.html", "b"}}), "index.html");
  Idle();
  auto holdIo = cef_runtime::HoldThread(RuntimeThread::Io);
  Layer().Open("hud", Files({{"index.html", "a"}, {"two.html", "b"}}), "two.html");
  Layer().Emit("hud", "after", "1");
  cef_runtime::Flush(RuntimeThread::Ui);
  // The old document's late load end is no end of the new one.
  cef_runtime::GetClient(1)->GetLoadHandler()->OnLoadEnd(cef_runtime::GetBrowserObject(1),
                                                         cef_runtime::GetBrowserObject(1)->GetMainFrame(), 200);
  cef_runtime::Flush(RuntimeThread::Renderer);
  EXPECT_TRUE(MainFrame(Browser(1)).scripts.empty());
  holdIo();
  Idle();
  auto scripts = MainFrame(Browser(1)).scripts;
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_EQ(scripts[0].document, 2);
  EXPECT_EQ(scripts[0].url, kHud + "two.html");
}

// A file the browser downloads instead of showing never commits: the page keeps its document, which goes on hearing
// its script, and nothing kept for the file reaches a document opened later.
TEST_F(WebLayer, ALoadThatNeverCommitsLeavesThePageHearing) {
  auto files = Files({{"index.html", "a"}, {"two.html", "b"}, {"menu", "m"}, {"ui.xhtml", "x"}, {"Index.HTML", "i"}});
  Layer().Open("hud", files, "index.html");
  Idle();
  int sent = 0;
  for (const char* path : {"menu", "ui.xhtml", "Index.HTML"}) {
    SCOPED_TRACE(path);
    Layer().Open("hud", files, path);
    Layer().Emit("hud", "n", std::to_string(sent++));
    Idle();
    auto b = Browser(1);
    EXPECT_EQ(MainFrame(b).url, kHud + "index.html");
    ASSERT_EQ(MainFrame(b).scripts.size(), static_cast<size_t>(sent));
    EXPECT_EQ(MainFrame(b).scripts.back().document, 1);
  }
  // The page goes to another document itself: that one hears the script too.
  cef_runtime::Navigate(1, kHud + "two.html");
  Idle();
  Layer().Emit("hud", "n", std::to_string(sent++));
  Idle();
  ASSERT_EQ(MainFrame(Browser(1)).scripts.size(), static_cast<size_t>(sent));
  EXPECT_EQ(MainFrame(Browser(1)).scripts.back().document, 2);
  Layer().Open("hud", files, "index.html");
  Idle();
  EXPECT_EQ(MainFrame(Browser(1)).document, 3);
  EXPECT_EQ(MainFrame(Browser(1)).scripts.size(), static_cast<size_t>(sent)) << "none went to the new document";
}

// What ends the wait for a load the layer asked for, played on the page's handlers while the framework's UI thread
// waits: the page's first document has loaded, "menu" is asked for, and then a script is given.
TEST_F(WebLayer, TheWaitForALoadEndsAtItsCommitOrItsFailure) {
  using Step = std::function<void(CefRefPtr<CefBrowser>, CefRefPtr<CefLoadHandler>, CefRefPtr<CefRequestHandler>)>;
  auto main = [](CefRefPtr<CefBrowser> browser, const std::string& url) -> CefRefPtr<CefFrame> {
    return new CommittedFrame(browser->GetMainFrame(), url, nullptr);
  };
  auto error = [&](const std::string& url) -> Step {
    return [=](CefRefPtr<CefBrowser> b, CefRefPtr<CefLoadHandler> load, CefRefPtr<CefRequestHandler>) {
      load->OnLoadError(b, main(b, kHud + "index.html"), ERR_ABORTED, "net::ERR_ABORTED", url);
    };
  };
  auto commit = [&](const std::string& url) -> Step {
    return [=](CefRefPtr<CefBrowser> b, CefRefPtr<CefLoadHandler> load, CefRefPtr<CefRequestHandler>) {
      load->OnLoadStart(b, main(b, url), TT_EXPLICIT);
      load->OnLoadEnd(b, main(b, url), 200);
    };
  };
  auto begin = [&](const std::string& url) -> Step {
    return [=](CefRefPtr<CefBrowser> b, CefRefPtr<CefLoadHandler>, CefRefPtr<CefRequestHandler> request) {
      CefRefPtr<CefRequest> r = CefRequest::Create();
      r->SetURL(url);
      request->OnBeforeBrowse(b, main(b, kHud + "index.html"), r, false, false);
    };
  };
  const std::string menu = kHud + "menu";
  struct Case {
    const char* name;
    std::vector<const char*> alsoAsked;  // loads asked before "menu"
    std::vector<Step> steps;
    bool runs;
  };
  const Case cases[] = {
      {"its failure", {}, {error(menu)}, true},
      {"its failure, under the URL as the browser writes it", {}, {error(kHud + "./sub/../menu")}, true},
      {"the failure of a load asked before it", {"two.html"}, {error(kHud + "two.html")}, false},
      {"the failures of both loads of it", {"menu"}, {error(menu), error(menu)}, true},
      {"the failure of one of its two loads", {"menu"}, {error(menu)}, false},
      {"the failures of all but one of its hundred loads", std::vector<const char*>(99, "menu"),
       std::vector<Step>(99, error(menu)), false},
      {"a sub-frame's failure",
       {},
       {[&](auto b, auto load, auto) {
         struct SubFrame : CommittedFrame {
           using CommittedFrame::CommittedFrame;
           bool IsMain() override { return false; }
         };
         load->OnLoadError(b, new SubFrame(b->GetMainFrame(), menu, nullptr), ERR_ABORTED, "net::ERR_ABORTED", menu);
       }},
       false},
      {"its commit", {}, {commit(menu)}, true},
      {"another document's commit before it began", {}, {commit(kHud + "two.html")}, false},
      {"another document's commit after it began", {}, {begin(menu), commit(kHud + "two.html")}, true},
      {"a commit outside the origin after it began", {}, {begin(menu), commit("https://example.com/")}, false},
      {"an older document's load end",
       {},
       {[&](auto b, auto load, auto) { load->OnLoadEnd(b, main(b, kHud + "index.html"), 200); }},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = "hud";  // a new page each time
    auto files = Files({{"index.html", "a"}, {"two.html", "b"}, {"menu", "m"}});
    Layer().Open(name, files, "index.html");
    Idle();
    const int id = cef_runtime::Browsers().back();
    auto holdUi = cef_runtime::HoldThread(RuntimeThread::Ui);
    for (const char* path : c.alsoAsked) Layer().Open(name, files, path);
    Layer().Open(name, files, "menu");
    Layer().Emit(name, "n", "1");
    CefRefPtr<CefBrowser> browser = cef_runtime::GetBrowserObject(id);
    CefRefPtr<CefClient> client = cef_runtime::GetClient(id);
    for (const Step& step : c.steps) step(browser, client->GetLoadHandler(), client->GetRequestHandler());
    cef_runtime::Flush(RuntimeThread::Renderer);
    EXPECT_EQ(MainFrame(Browser(id)).scripts.size(), c.runs ? 1u : 0u);
    Layer().Close(name);
    holdUi();
    Idle();
  }
}

// A menu whose Close button emits its last event and calls window.close(), and a script that opens it again on
// that event: the new load overtakes the close on its way to the browser, and the page is open all the same.
TEST_F(WebLayer, APageOpenedAgainWhileItClosesItselfIsOpen) {
  auto files = Files({{"index.html", "a"}, {"menu.html", "m"}});
  Layer().Open("hud", files, "index.html");
  Idle();
  Layer().Focus("hud", true);
  auto holdUi = cef_runtime::HoldThread(RuntimeThread::Ui);
  cef_runtime::GetBrowserObject(1)->GetHost()->CloseBrowser(true);  // the page's window.close()
  Layer().Open("hud", files, "menu.html");
  Layer().Emit("hud", "init", "1");
  holdUi();
  Idle();
  EXPECT_TRUE(Browser(1).closed);
  ASSERT_EQ(cef_runtime::Browsers().size(), 2u);
  auto b = Browser(2);
  EXPECT_TRUE(b.created);
  EXPECT_FALSE(b.closed);
  EXPECT_EQ(MainFrame(b).url, kHud + "menu.html");
  ASSERT_EQ(MainFrame(b).scripts.size(), 1u);
  EXPECT_EQ(MainFrame(b).scripts[0].code, BuildDispatchScript("init", "1"));
  EXPECT_TRUE(Layer().HasFocusedPage());
  EXPECT_EQ(NewLog().back(), "[web] opening " + kHud + "menu.html");
  // Closed by the layer, it stays closed.
  Layer().Close("hud");
  Idle();
  EXPECT_TRUE(Browser(2).closed);
  EXPECT_EQ(cef_runtime::Browsers().size(), 2u);
}

// A page that never loads keeps a bounded number of scripts, and says so once.
TEST_F(WebLayer, ScriptsForAPageThatNeverLoadsAreBounded) {
  Layer().Open("warm", Files({}), "x.html");
  Idle();
  auto holdUi = cef_runtime::HoldThread(RuntimeThread::Ui);
  Layer().Open("hud", Files({{"index.html", "a"}}), "index.html");
  for (size_t i = 0; i < View::kPendingScriptLimit + 5; ++i) Layer().Emit("hud", "n", std::to_string(i));
  holdUi();
  Idle();
  auto scripts = MainFrame(Browser(2)).scripts;
  ASSERT_EQ(scripts.size(), View::kPendingScriptLimit);
  EXPECT_EQ(scripts.back().code, BuildDispatchScript("n", std::to_string(View::kPendingScriptLimit - 1)));
  auto log = NewLog();
  EXPECT_EQ(std::count(log.begin(), log.end(), "[web] page hud has not loaded: scripts for it beyond 1000 are dropped"),
            1);
}

TEST_F(WebLayer, EmitOfTextThatIsNotUtf8ThrowsAndQueuesNothing) {
  Layer().Open("hud", Files({{"index.html", "a"}}), "index.html");
  Idle();
  EXPECT_THROW(Layer().Emit("hud", "e", "\"\xFF\""), nlohmann::json::type_error);
  EXPECT_NO_THROW(Layer().Emit("nobody", "e", "\"\xFF\""));
  Idle();
  EXPECT_TRUE(MainFrame(Browser(1)).scripts.empty());
}

TEST_F(WebLayer, PageEventsReachTheInboxOnlyFromTheMainFrameUnderTheOrigin) {
  Layer().Open("hud", Files({{"index.html", "a"}, {"frame.html", "f"}}), "index.html");
  Idle();
  std::string frame = cef_runtime::AddSubFrame(1, kHud + "frame.html");
  Idle();
  cef_runtime::SendFromFrame(1, "", "qor.emit", {"ping", "{\"a\":1}"});
  cef_runtime::SendFromFrame(1, frame, "qor.emit", {"fromFrame", "1"});
  cef_runtime::SendFromFrame(1, "", "qor.other", {"other", "1"});
  cef_runtime::SendFromFrame(1, "", "qor.emit", {"short"});
  Idle();
  // Another page's prefix is still the private origin: accepted under this page's name.
  cef_runtime::Navigate(1, kMap + "index.html");
  Idle();
  cef_runtime::SendFromFrame(1, "", "qor.emit", {"moved", "2"});
  Idle();
  auto messages = Layer().TakeMessages();
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0].page, "hud");
  EXPECT_EQ(messages[0].event, "ping");
  EXPECT_EQ(messages[0].json, "{\"a\":1}");
  EXPECT_EQ(messages[1].event, "short");
  EXPECT_EQ(messages[1].json, "");
  EXPECT_EQ(messages[2].page, "hud");
  EXPECT_EQ(messages[2].event, "moved");
  EXPECT_TRUE(Layer().TakeMessages().empty());
}

// What a page sent before its close reaches the browser side after it: a page opened again under that name must
// not get it, nor may the script host's drop of the closed page's events at the close miss it.
TEST_F(WebLayer, AnEventThatArrivesAfterItsPageClosedIsDropped) {
  Layer().Open("hud", Files({{"index.html", "a"}}), "index.html");
  Idle();
  auto release = cef_runtime::HoldThread(RuntimeThread::Ui);
  cef_runtime::SendFromFrame(1, "", "qor.emit", {"late", "1"});  // on its way to the UI thread
  Layer().Close("hud");
  EXPECT_TRUE(Layer().TakeMessages().empty());
  Layer().Open("hud", Files({{"index.html", "b"}}), "index.html");
  release();
  Idle();
  EXPECT_TRUE(Browser(1).closed);
  EXPECT_TRUE(Layer().TakeMessages().empty()) << "the closed page's event";
  cef_runtime::SendFromFrame(2, "", "qor.emit", {"new", "2"});
  Idle();
  const auto messages = Layer().TakeMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].page, "hud");
  EXPECT_EQ(messages[0].event, "new");
}

// An emit from the page that says when its arguments are read and, when held, waits to be let go before it hands
// them over.
struct ReadMessage : CefProcessMessage {
  explicit ReadMessage(bool held = false) : held_(held) {}
  std::promise<void> reading, release;
  CefRefPtr<CefProcessMessage> real = CefProcessMessage::Create("qor.emit");
  bool IsValid() override { return true; }
  bool IsReadOnly() override { return true; }
  CefRefPtr<CefProcessMessage> Copy() override { return real->Copy(); }
  CefString GetName() override { return real->GetName(); }
  CefRefPtr<CefListValue> GetArgumentList() override {
    reading.set_value();
    if (held_) release.get_future().wait();
    return real->GetArgumentList();
  }

 private:
  bool held_;
  IMPLEMENT_REFCOUNTING(ReadMessage);
};

// A message whose reading the close overtakes: its arguments are read while the layer closes the page and the
// script host drops what the page sent.
TEST_F(WebLayer, AnEventReadWhileItsPageClosesIsDropped) {
  Layer().Open("hud", Files({{"index.html", "a"}}), "index.html");
  Idle();
  CefRefPtr<ReadMessage> message = new ReadMessage(true);
  message->real->GetArgumentList()->SetString(0, "late");
  CefRefPtr<CefClient> client = cef_runtime::GetClient(1);
  CefRefPtr<CefBrowser> browser = cef_runtime::GetBrowserObject(1);
  std::thread ui([&] { client->OnProcessMessageReceived(browser, browser->GetMainFrame(), PID_RENDERER, message); });
  message->reading.get_future().wait();
  Layer().Close("hud");
  EXPECT_TRUE(Layer().TakeMessages().empty());
  message->release.set_value();
  ui.join();
  EXPECT_TRUE(Layer().TakeMessages().empty()) << "the closed page's event";
}

// A page event waits for the inbox with no lock of its page held: while the inbox is busy, the layer can still
// close the page, and the event that was on its way is then dropped.
TEST_F(WebLayer, APageEventWaitsForTheInboxWithoutItsPagesLock) {
  Layer().Open("hud", Files({{"index.html", "a"}}), "index.html");
  Idle();
  CefRefPtr<CefBrowser> browser = cef_runtime::GetBrowserObject(1);
  CefRefPtr<CefFrame> frame = new CommittedFrame(browser->GetMainFrame(), kHud + "index.html", nullptr);
  auto shared = std::make_shared<WebLayerShared>();
  CefRefPtr<View> view = new View(shared, "hud", Files({}));
  CefRefPtr<ReadMessage> message = new ReadMessage();
  message->real->GetArgumentList()->SetString(0, "late");

  std::unique_lock inbox(shared->inboxLock);
  std::thread ui([&] { view->OnProcessMessageReceived(browser, frame, PID_RENDERER, message); });
  message->reading.get_future().wait();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // on to the inbox
  auto closed = std::async(std::launch::async, [&] { view->CloseViewBrowser(); });
  EXPECT_EQ(closed.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "the close waited for the inbox";
  inbox.unlock();
  ui.join();
  closed.wait();
  EXPECT_TRUE(shared->Take().empty()) << "the closed page's event";
}

TEST_F(WebLayer, InboxHoldsAtMostAThousandEvents) {
  Layer().Open("hud", Files({{"index.html", "a"}}), "index.html");
  Idle();
  for (int i = 0; i < 1001; ++i) cef_runtime::SendFromFrame(1, "", "qor.emit", {"n", std::to_string(i)});
  Idle();
  auto messages = Layer().TakeMessages();
  ASSERT_EQ(messages.size(), 1000u);
  EXPECT_EQ(messages.front().json, "0");
  EXPECT_EQ(messages.back().json, "999");
  cef_runtime::SendFromFrame(1, "", "qor.emit", {"n", "next"});
  Idle();
  messages = Layer().TakeMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].json, "next");
}

TEST_F(WebLayer, FramesOfVisiblePagesAndResizing) {
  Layer().Open("hud", Files({{"index.html", "a"}}), "index.html");
  Layer().Open("map", Files({{"index.html", "b"}}), "index.html");
  Idle();
  auto visible = [&] {
    std::vector<std::string> out;
    Layer().ForEachVisibleFrame([&](const std::string& page, int w, int h, const uint8_t* bgra, uint64_t serial) {
      out.push_back(page + " " + std::to_string(w) + "x" + std::to_string(h));
      EXPECT_GE(serial, 1u);
      EXPECT_EQ(bgra[3], 255);
    });
    return out;
  };
  EXPECT_EQ(visible(), (std::vector<std::string>{"hud 1920x1080", "map 1920x1080"}));
  Layer().Show("map", false);
  EXPECT_EQ(visible(), std::vector<std::string>{"hud 1920x1080"});

  Layer().ResizePages(0, 720);
  Layer().ResizePages(1280, -1);
  Layer().ResizePages(1280, 720);
  Layer().ResizePages(1280, 720);
  Idle();
  EXPECT_EQ(Browser(1).resizes, 1);
  EXPECT_EQ(Browser(2).resizes, 1);
  EXPECT_EQ(visible(), std::vector<std::string>{"hud 1280x720"});
  Layer().Show("map", true);
  Idle();
  EXPECT_EQ(visible(), (std::vector<std::string>{"hud 1280x720", "map 1280x720"}));
}

TEST_F(WebLayer, InputGoesToTheFirstVisibleFocusedPage) {
  Layer().Open("hud", Files({{"index.html", "a"}}), "index.html");
  Layer().Open("map", Files({{"index.html", "b"}}), "index.html");
  Idle();
  Layer().ForwardMouse(5, 5, false, false, false, 0);  // nothing focused
  Layer().Focus("hud", true);
  Layer().Focus("map", true);
  Layer().ForwardMouse(5, 6, true, false, false, 1);
  Layer().ForwardMouse(5, 6, true, false, false, 0);  // no change: nothing sent
  Layer().ForwardKeyMessage(kWmKeyDown, 0x41, 1);
  Layer().ForwardKeyMessage(kWmDeadChar, 0x41, 1);
  Layer().Show("hud", false);
  Layer().ForwardMouse(5, 6, false, false, false, 0);
  Layer().ForwardKeyMessage(kWmChar, 'a', 1);

  using E = cef_runtime::InputEvent;
  auto hud = Browser(1).input;
  ASSERT_EQ(hud.size(), 4u);
  EXPECT_EQ(hud[0].kind, E::MouseMove);
  EXPECT_EQ(hud[0].y, 6);
  EXPECT_EQ(hud[1].kind, E::MouseClick);
  EXPECT_EQ(hud[1].button, MBT_LEFT);
  EXPECT_FALSE(hud[1].mouseUp);
  EXPECT_EQ(hud[1].clickCount, 1);
  EXPECT_EQ(hud[2].kind, E::MouseWheel);
  EXPECT_EQ(hud[2].deltaY, 120);
  EXPECT_EQ(hud[3].kind, E::Key);
  EXPECT_EQ(hud[3].key.type, KEYEVENT_RAWKEYDOWN);

  // The memory of the last state is one for all pages: the release is what map sees.
  auto map = Browser(2).input;
  ASSERT_EQ(map.size(), 2u);
  EXPECT_EQ(map[0].kind, E::MouseClick);
  EXPECT_TRUE(map[0].mouseUp);
  EXPECT_EQ(map[1].key.type, KEYEVENT_CHAR);
  EXPECT_EQ(map[1].key.character, u'a');
}

TEST_F(WebLayer, CloseAndCloseAll) {
  Layer().CloseAll();
  Layer().Close("nobody");
  Layer().Open("hud", Files({{"index.html", "a"}}), "index.html");
  Layer().Open("map", Files({{"index.html", "b"}}), "index.html");
  Layer().Open("ui", Files({{"index.html", "c"}}), "index.html");
  Idle();
  Layer().Close("map");
  Idle();
  EXPECT_TRUE(Browser(2).closed);
  EXPECT_FALSE(Browser(1).closed);
  Layer().CloseAll();
  Idle();
  EXPECT_TRUE(Browser(1).closed);
  EXPECT_TRUE(Browser(3).closed);
  EXPECT_EQ(Browser(2).closeRequests, 1);
  // Opening again makes a new page.
  Layer().Open("map", Files({{"index.html", "b"}}), "index.html");
  Idle();
  EXPECT_EQ(cef_runtime::Browsers().size(), 4u);
}

// The framework may call a page after the layer is gone (it is never shut down): the page's state must still
// be there. Under the sanitizers a page that kept a bare pointer to the layer fails here.
TEST_F(WebLayer, HandlersCalledAfterTheLayerIsDestroyed) {
  Layer().Open("hud", Files({{"index.html", "a"}}), "index.html");
  Layer().Open("map", Files({{"index.html", "b"}}), "index.html");
  Idle();
  CefRefPtr<CefClient> client = cef_runtime::GetClient(1);
  CefRefPtr<CefBrowser> browser = cef_runtime::GetBrowserObject(1);
  ASSERT_TRUE(client);
  // While the layer's close is still on its way, the page keeps painting and sending.
  cef_runtime::Invalidate(2);
  cef_runtime::SendFromFrame(2, "", "qor.emit", {"late", "1"});
  layer_.reset();
  Idle();

  CefRect rect;
  client->GetRenderHandler()->GetViewRect(browser, rect);
  EXPECT_EQ(rect.width, 1920);
  EXPECT_EQ(rect.height, 1080);
  std::vector<uint8_t> pixels(4 * 4 * 4, 7);
  client->GetRenderHandler()->OnPaint(browser, PET_VIEW, {}, pixels.data(), 4, 4);
  CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create("qor.emit");
  message->GetArgumentList()->SetString(0, "late");
  EXPECT_TRUE(client->OnProcessMessageReceived(browser, browser->GetMainFrame(), PID_RENDERER, message));
  bool disable = false;
  CefRefPtr<CefRequest> request = CefRequest::Create();
  request->SetURL(kHud + "index.html");
  auto resources = client->GetRequestHandler()->GetResourceRequestHandler(browser, browser->GetMainFrame(), request,
                                                                          false, false, "", disable);
  ASSERT_TRUE(resources);
  EXPECT_TRUE(resources->GetResourceHandler(browser, browser->GetMainFrame(), request));
  client->GetLoadHandler()->OnLoadEnd(browser, browser->GetMainFrame(), 200);
  client->GetLifeSpanHandler()->OnBeforeClose(browser);
}

}  // namespace
}  // namespace qor::client
