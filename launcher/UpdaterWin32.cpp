#include "launcher/UpdaterWin32.h"

#include <memory>

#include "launcher/HttpClient.h"
#include "shared/ModuleDirectory.h"
#include "shared/NarrowPath.h"
#include "shared/Settings.h"

namespace qor::launcher {

std::string UpdateUrl(const std::wstring& settingsFile) {
  return ReadIniString(settingsFile, "launcher", "update_url", kDefaultUpdateUrl);
}

UpdaterOptions WinHttpUpdaterOptions() {
  UpdaterOptions options;
  options.openSession = [] {
    // The session closes when the run's fetch function goes.
    std::shared_ptr<void> session(WinHttpSession(L"qor-launcher"), [](void* handle) {
      if (handle != nullptr) WinHttpCloseHandle(handle);
    });
    return HttpFetch([session](const std::string& url, const BodySink& sink) {
      return HttpGet(static_cast<HINTERNET>(session.get()), url, sink);
    });
  };
  options.ownExecutable = Utf8FromPath(std::filesystem::path(GetModuleFilePath(nullptr)).filename());
  return options;
}

}  // namespace qor::launcher
