#pragma once
// Keeps the launcher folder up to date from a JSON manifest: files staged and verified by
// SHA-256, installed by moving each old file aside, everything rolled back when a step fails.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace qor::launcher {

enum class UpdaterState : int {
  NotApplicable = 0,
  Checking = 1,
  UpToDate = 2,
  Downloading = 3,
  Updated = 4,
  RestartNeeded = 5,
  NotWritable = 6,
  Failed = 7,
};

enum UpdaterError : int {
  kNoUpdateError = 0,
  kManifestDownload = 1,
  kBadManifest = 2,
  kFileDownload = 3,
  kInstallFailed = 4,
};

struct UpdaterStatus {
  UpdaterState state = UpdaterState::NotApplicable;
  std::string remoteVersion;
  uint64_t bytesDone = 0;
  uint64_t bytesTotal = 0;
  int32_t filesDone = 0;
  int32_t filesTotal = 0;
  int32_t errorCode = 0;
  std::string detail;
};

// True asks for more; false ends the transfer.
using BodySink = std::function<bool(const uint8_t* data, size_t size)>;
// One HTTP(S) session: GET of a URL into a sink, the error text or empty on success.
using HttpFetch = std::function<std::string(const std::string& url, const BodySink& sink)>;

struct UpdaterOptions {
  // Opens the session that serves the manifest and every file of one run.
  std::function<HttpFetch()> openSession;
  // The running launcher's own executable name; replacing it asks for a restart.
  std::string ownExecutable = "qor_launcher.exe";
  // Starts the worker; empty means std::thread. A failure to start raises the thread error.
  std::function<std::thread(std::function<void()>)> startThread;
};

class Updater {
 public:
  Updater(std::filesystem::path launcherFolder, std::string manifestUrl, UpdaterOptions options);
  ~Updater();
  Updater(const Updater&) = delete;
  Updater& operator=(const Updater&) = delete;

  // Nothing while an update runs. Raises the thread error when no worker can be started; a later
  // Start may try again.
  void Start();
  UpdaterStatus Snapshot();
  bool Running() const { return running_; }
  // Runs one update on the calling thread.
  void Run();

 private:
  void SetStatus(UpdaterState state, int errorCode, const std::string& detail);

  std::filesystem::path folder_;
  std::string manifestUrl_;
  UpdaterOptions options_;
  std::mutex lock_;
  UpdaterStatus status_;
  std::atomic<bool> running_{false};
  std::atomic<bool> stop_{false};
  std::thread worker_;
};

std::string ReadVersionFile(const std::filesystem::path& folder);
void WriteVersionFile(const std::filesystem::path& folder, const std::string& version);
// 64 lower-case hexadecimal digits, or empty when the file can't be read.
std::string FileSha256Hex(const std::filesystem::path& path);

}  // namespace qor::launcher
