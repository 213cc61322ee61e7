#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "client/web/DispatchScript.h"
#include "page_bridge/BootstrapScript.h"
#include "page_bridge/PageBridgeApp.h"
#include "tests/web/WebLayerFixture.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>

#include <cstdlib>
#endif

namespace qor::client {
namespace {

const std::string kHud = "https://pages.qor.invalid/hud/";
const std::string kUsageError = "Uncaught Error: qor.emit(name, data)";

// The layer with qor_cef's render side started by the runtime, as the framework starts the sub-process.
class PageBridge : public test::WebLayerFixture {
 protected:
  void SetUp() override {
    WebLayerFixture::SetUp();
    cef_runtime::SetSubprocessProgram(RunPageBridge);
    Layer().Open("hud", Files({{"index.html", "<p>hud</p>"}, {"frame.html", "<p>f</p>"}}), "index.html");
    Idle();
  }
  cef_runtime::CallResult Call(const std::vector<std::optional<std::string>>& args,
                               cef_runtime::CallContext context = cef_runtime::CallContext::Current,
                               const std::string& frame = "") {
    auto result = cef_runtime::CallPageFunction(1, frame, "__qorSend", args, context);
    Idle();
    return result;
  }
};

TEST_F(PageBridge, MainFrameGetsTheSendFunctionAndTheBootstrap) {
  auto main = MainFrame(Browser(1));
  EXPECT_EQ(main.globals,
            (std::map<std::string, cef_v8_propertyattribute_t>{{"__qorSend", V8_PROPERTY_ATTRIBUTE_NONE}}));
  ASSERT_EQ(main.evals.size(), 1u);
  EXPECT_EQ(main.evals[0].code, std::string(BootstrapScript()));
  EXPECT_EQ(main.evals[0].url, "qor://bootstrap");
  EXPECT_EQ(main.evals[0].line, 0);

  // Each new document gets its own.
  cef_runtime::Navigate(1, kHud + "index.html");
  Idle();
  main = MainFrame(Browser(1));
  ASSERT_EQ(main.evals.size(), 2u);
  EXPECT_EQ(main.evals[1].document, 2);
  EXPECT_TRUE(main.globals.count("__qorSend"));
}

TEST_F(PageBridge, BootstrapIsAsciiTextOnLinesOfItsOwn) {
  std::string_view text = BootstrapScript();
  ASSERT_GT(text.size(), 2u);
  EXPECT_EQ(text.front(), '\n');
  EXPECT_EQ(text.back(), '\n');
  for (char c : text) EXPECT_TRUE(static_cast<unsigned char>(c) < 0x80) << "non-ASCII byte";
}

TEST_F(PageBridge, SubFramesGetNoPageApi) {
  std::string frame = cef_runtime::AddSubFrame(1, kHud + "frame.html");
  Idle();
  auto state = Browser(1);
  ASSERT_EQ(state.frames.size(), 2u);
  EXPECT_TRUE(state.frames[1].hasContext);
  EXPECT_TRUE(state.frames[1].globals.empty());
  EXPECT_TRUE(state.frames[1].evals.empty());
  EXPECT_FALSE(Call({"a", "1"}, cef_runtime::CallContext::Current, frame).called);
}

TEST_F(PageBridge, PageEventsReachTheLayerInbox) {
  auto result = Call({"ping", "{\"n\":1}"});
  EXPECT_TRUE(result.called);
  EXPECT_FALSE(result.threw);
  result = Call({"constructor", "null"});
  EXPECT_FALSE(result.threw);
  auto messages = Layer().TakeMessages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].page, "hud");
  EXPECT_EQ(messages[0].event, "ping");
  EXPECT_EQ(messages[0].json, "{\"n\":1}");
  EXPECT_EQ(messages[1].event, "constructor");
}

TEST_F(PageBridge, WrongCallsThrowAndSendNothing) {
  const std::vector<std::vector<std::optional<std::string>>> calls = {
      {}, {"a"}, {"a", std::nullopt}, {std::nullopt, "1"}, {"a", "b", "c"}};
  for (auto& args : calls) {
    auto result = Call(args);
    EXPECT_TRUE(result.called);
    EXPECT_TRUE(result.threw) << args.size();
    EXPECT_EQ(result.exception, kUsageError);
  }
  EXPECT_TRUE(Layer().TakeMessages().empty());
}

TEST_F(PageBridge, NoFrameOrNoContextSendsNothing) {
  for (auto context : {cef_runtime::CallContext::FrameGone, cef_runtime::CallContext::None}) {
    auto result = Call({"a", "1"}, context);
    EXPECT_TRUE(result.called);
    EXPECT_FALSE(result.threw);
  }
  EXPECT_TRUE(Layer().TakeMessages().empty());
}

TEST_F(PageBridge, ScriptEventsRunInTheMainFrameAsDispatchCalls) {
  Layer().Emit("hud", "score", "{\"points\":3}");
  Idle();
  auto scripts = MainFrame(Browser(1)).scripts;
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_EQ(scripts[0].code, BuildDispatchScript("score", "{\"points\":3}"));
  EXPECT_EQ(scripts[0].url, kHud + "index.html");
}

#ifdef QOR_CEF_PROGRAM
TEST(PageBridgeProgram, StartedByHandExitsWithMinusOne) {
#ifdef _WIN32
  std::wstring path = std::filesystem::path(QOR_CEF_PROGRAM).wstring();
  if (!path.empty() && path[0] == L'/') path = L"Z:" + path;
  for (auto& c : path) c = c == L'/' ? L'\\' : c;
  std::wstring commandLine = L"\"" + path + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                             &process));
  ASSERT_EQ(WaitForSingleObject(process.hProcess, 30000), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  EXPECT_EQ(code, 0xFFFFFFFFu);
#else
  int status = std::system(("\"" + std::string(QOR_CEF_PROGRAM) + "\"").c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 255);
#endif
}
#endif

}  // namespace
}  // namespace qor::client
