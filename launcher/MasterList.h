#pragma once
// The internet tab's list of servers, fetched from the master list service on a worker thread at
// start, every cycle and on refresh. The UI copies the published part every frame.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "launcher/HttpClient.h"
#include "launcher/MasterListDocument.h"

namespace qor::launcher {

inline constexpr char kDefaultMasterListUrl[] = "https://master.tarvex.net/api/servers";

// [launcher] master_url of the settings file, or the built-in address when missing or empty.
std::string MasterListUrl(const std::wstring& settingsPath);

struct MasterListOptions {
  std::chrono::milliseconds cycleInterval{60000};
  HttpTimeouts timeouts;
};

class MasterList {
 public:
  explicit MasterList(std::string url, MasterListOptions options = {});
  ~MasterList();
  MasterList(const MasterList&) = delete;
  MasterList& operator=(const MasterList&) = delete;

  MasterListSnapshot Snapshot();
  void Refresh();

 private:
  void Run();
  std::string Fetch(HINTERNET session, std::string& body);

  std::string url_;
  MasterListOptions options_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  bool refresh_ = false;
  MasterListSnapshot published_;
  std::thread worker_;
};

}  // namespace qor::launcher
