#pragma once
// A page layer over the in-process runtime, with a framework folder of its own.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "client/web/CefWebLayer.h"
#include "client/web/PageOrigin.h"
#include "platform/cef/runtime/cef_runtime.h"
#include "shared/Log.h"
#include "tests/support/TempFolder.h"

namespace qor::test {

class WebLayerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    cefDir_ = temp_.path() / "cef";
    std::filesystem::create_directories(cefDir_);
#ifdef QOR_LIBCEF_STANDIN
    std::filesystem::copy_file(QOR_LIBCEF_STANDIN, cefDir_ / "libcef.dll");
#else
    std::ofstream(cefDir_ / "libcef.dll") << "framework library";
#endif
    logStart_ = GetRecentLogLines().size();
  }

  void TearDown() override {
    layer_.reset();
    cef_runtime::WaitForIdle();
    CefShutdown();
    cef_runtime::RefuseBrowserCreation(false);
    cef_runtime::SetSubprocessProgram(nullptr);
  }

  client::CefWebLayer& Layer() {
    if (!layer_) layer_ = std::make_unique<client::CefWebLayer>(cefDir_.wstring());
    return *layer_;
  }

  static std::shared_ptr<const client::WebFileMap> Files(client::WebFileMap files) {
    return std::make_shared<const client::WebFileMap>(std::move(files));
  }

  // Generous: each page starts a sub-process, slow under ThreadSanitizer on a loaded machine.
  static void Idle() { ASSERT_TRUE(cef_runtime::WaitForIdle(std::chrono::seconds(60))); }

  static cef_runtime::BrowserState Browser(int id) {
    auto state = cef_runtime::GetBrowser(id);
    return state ? *state : cef_runtime::BrowserState{};
  }

  static const cef_runtime::FrameState& MainFrame(const cef_runtime::BrowserState& state) { return state.frames.at(0); }

  // Messages logged since the test began, without time stamps.
  std::vector<std::string> NewLog() const {
    std::vector<std::string> out;
    auto lines = GetRecentLogLines();
    for (size_t i = logStart_; i < lines.size(); ++i) {
      std::string message = lines[i].size() > 13 ? lines[i].substr(13) : "";
      if (!message.empty() && message.back() == '\n') message.pop_back();
      out.push_back(message);
    }
    return out;
  }

  TempFolder temp_;
  std::filesystem::path cefDir_;
  std::unique_ptr<client::CefWebLayer> layer_;
  size_t logStart_ = 0;
};

}  // namespace qor::test
