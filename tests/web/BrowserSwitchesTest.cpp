// The headless Chromium that the road's scripts start for the Chromium-backed runtime runs with every switch that
// the client's BrowserApp gives its framework, in the same order. tools/with-chromium starts it for this program.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "client/web/BrowserApp.h"
#include "include/cef_command_line.h"

namespace qor::client {
namespace {

std::vector<std::string> ProcessArguments(const std::string& pid) {
  std::ifstream file("/proc/" + pid + "/cmdline", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<std::string> arguments;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\0', at);
    if (end == std::string::npos) end = text.size();
    arguments.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return arguments;
}

TEST(BrowserSwitches, ChromiumRunsWithTheClientsSwitches) {
  CefRefPtr<CefCommandLine> line = CefCommandLine::CreateCommandLine();
  CefRefPtr<BrowserApp> app = new BrowserApp();
  app->OnBeforeCommandLineProcessing("", line);
  std::vector<CefString> given;
  line->GetArgv(given);
  ASSERT_FALSE(given.empty());

  const char* pid = std::getenv("QOR_CHROMIUM_PID");
  ASSERT_TRUE(pid) << "run under tools/with-chromium";
  std::vector<std::string> running = ProcessArguments(pid);
  ASSERT_FALSE(running.empty()) << "no process " << pid;
  // In order, and each exactly as given: a value of the same name later on would override it.
  auto at = running.begin();
  for (auto& argument : given) {
    std::string text = argument.ToString();
    at = std::find(at, running.end(), text);
    ASSERT_TRUE(at != running.end()) << text << " is not on Chromium's command line, or out of order";
    if (size_t equals = text.find('='); equals != std::string::npos) {
      std::string name = text.substr(0, equals + 1);
      EXPECT_EQ(std::count_if(running.begin(), running.end(), [&](auto& a) { return a.rfind(name, 0) == 0; }), 1)
          << name;
    }
  }
}

}  // namespace
}  // namespace qor::client
