#include "client/web/BrowserApp.h"

#include <string_view>

// BrowserSwitches.txt, embedded at build time.
std::string_view BrowserSwitches();

namespace qor::client {

void BrowserApp::OnBeforeCommandLineProcessing(const CefString&, CefRefPtr<CefCommandLine> commandLine) {
  std::string_view list = BrowserSwitches();
  while (!list.empty()) {
    size_t end = list.find('\n');
    std::string_view line = list.substr(0, end);
    list.remove_prefix(end == std::string_view::npos ? list.size() : end + 1);
    if (line.empty() || line[0] == '#') continue;
    size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      commandLine->AppendSwitch(std::string(line));
    } else {
      commandLine->AppendSwitchWithValue(std::string(line.substr(0, equals)), std::string(line.substr(equals + 1)));
    }
  }
}

}  // namespace qor::client
