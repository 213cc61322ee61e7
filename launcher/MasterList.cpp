#include "launcher/MasterList.h"

#include "shared/Log.h"
#include "shared/Settings.h"

namespace qor::launcher {

std::string MasterListUrl(const std::wstring& settingsPath) {
  return ReadIniString(settingsPath, "launcher", "master_url", kDefaultMasterListUrl);
}

MasterList::MasterList(std::string url, MasterListOptions options)
    : url_(std::move(url)), options_(options), worker_([this] { Run(); }) {}

MasterList::~MasterList() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

MasterListSnapshot MasterList::Snapshot() {
  std::lock_guard lock(mutex_);
  return published_;
}

void MasterList::Refresh() {
  {
    std::lock_guard lock(mutex_);
    refresh_ = true;
  }
  wake_.notify_all();
}

std::string MasterList::Fetch(HINTERNET session, std::string& body) {
  return HttpGet(session, url_, [this, &body](const uint8_t* data, size_t size) {
    body.append(reinterpret_cast<const char*>(data), size);
    std::lock_guard lock(mutex_);
    return body.size() <= kMasterListBodyMax && !stop_;
  });
}

void MasterList::Run() {
  HINTERNET session = WinHttpSession(L"qor-launcher", options_.timeouts);
  for (;;) {
    std::string body;
    std::string error = Fetch(session, body);
    std::vector<std::string> addresses;
    if (error.empty()) {
      std::optional<std::vector<std::string>> parsed = ParseMasterList(body);
      if (parsed) {
        addresses = std::move(*parsed);
      } else {
        error = "bad answer";
      }
    }
    if (!error.empty()) LogFormat("[servers] {}: {}", url_, error);

    std::unique_lock lock(mutex_);
    PublishMasterListResult(published_, error, std::move(addresses));
    auto now = std::chrono::steady_clock::now();
    auto deadline = now + options_.cycleInterval;
    if (options_.cycleInterval > std::chrono::steady_clock::time_point::max() - now) {
      deadline = std::chrono::steady_clock::time_point::max();
    }
    wake_.wait_until(lock, deadline, [this] { return stop_ || refresh_; });
    if (stop_) break;
    refresh_ = false;
  }
  if (session) WinHttpCloseHandle(session);
}

}  // namespace qor::launcher
