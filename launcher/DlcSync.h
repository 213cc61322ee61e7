#pragma once
// Brings a server's content packs up to date over ENet before the game starts: pack list,
// clean-up, check by size then digest, 64 KiB chunks into ".part" files, digest, final name.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "launcher/PackTimings.h"

namespace qor::launcher {

// How a pack download asks: chunks of 64 KiB, at most 32 asked for at once, over ENet with an MTU of 1200.
inline constexpr uint64_t kDlcChunkSize = 65536;
inline constexpr int kDlcMaxRequestsInFlight = 32;
inline constexpr uint32_t kDlcMtu = 1200;
// Threads that write a download's files: a few, so that one file's waits on the system overlap another's.
inline constexpr int kDlcFileWriters = 4;

enum class DlcState : int { Idle = 0, Connecting = 1, Checking = 2, Downloading = 3, Ready = 4, Failed = 5 };

struct DlcStatus {
  DlcState state = DlcState::Idle;
  uint64_t bytesDone = 0;
  uint64_t bytesTotal = 0;
  int32_t filesDone = 0;
  int32_t filesTotal = 0;
  int32_t packs = 0;
  std::string error;
  std::wstring readyFolder;  // in Ready: the server folder, or empty when the server has no packs
};

struct DlcSyncOptions {
  std::chrono::milliseconds connectTimeout{6000};
  std::chrono::milliseconds listTimeout{8000};
  std::chrono::milliseconds silenceTimeout{20000};
  uint32_t serviceWaitMs = 50;
  std::function<std::chrono::steady_clock::time_point()> now = [] { return std::chrono::steady_clock::now(); };
  // Starts the worker and the file writers' threads; empty means std::thread. A worker that cannot start
  // raises the thread error to Start's caller; a writer that cannot start fails the sync.
  std::function<std::thread(std::function<void()>)> startThread;
  // Where the download's time goes (the bench's); nothing is timed without it.
  PackTimings* timings = nullptr;
  int fileWriters = kDlcFileWriters;
};

class DlcSync {
 public:
  explicit DlcSync(std::filesystem::path root, DlcSyncOptions options = {});
  ~DlcSync();
  DlcSync(const DlcSync&) = delete;
  DlcSync& operator=(const DlcSync&) = delete;

  void Start(const std::string& host, uint16_t port);
  DlcStatus RunNow(const std::string& host, uint16_t port);
  // A cancelled sync leaves the status where it was.
  void Cancel();
  DlcStatus Snapshot();

 private:
  struct Run;
  void Reset();
  void Fail(const std::string& text);
  void SyncPacks(const std::string& host, uint16_t port);

  std::filesystem::path root_;
  DlcSyncOptions options_;
  std::mutex lock_;
  DlcStatus status_;
  std::atomic<bool> cancel_{false};
  std::thread worker_;
};

}  // namespace qor::launcher
