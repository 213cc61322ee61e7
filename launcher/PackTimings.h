#pragma once
// Where a pack download's time goes: each file step of the writers, and how long the network loop waits on
// them. Filled only for a sync that is handed one (the bench); the download itself never reads it.

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>

namespace qor::launcher {

struct PackTimings {
  enum Step : int {
    MakeFolder,  // the ".part" file's folder, once for each folder the files of a run go to
    CreatePart,
    Write,
    Digest,     // hashing as written, reading back when out of order, and the final digest
    DeleteOld,  // only where a file was in the way
    Rename,
    Close,
    kSteps
  };
  std::array<std::atomic<uint64_t>, kSteps> nanoseconds{};
  std::array<std::atomic<uint64_t>, kSteps> counts{};
  // The network loop with a chunk in hand, waiting for room in the writers' queue.
  std::atomic<uint64_t> heldBackNanoseconds{0};
  std::atomic<uint64_t> heldBackChunks{0};
  // The network loop with everything asked for in, waiting for the writers to finish.
  std::atomic<uint64_t> tailNanoseconds{0};
  // The network loop's own work during the download: all but its service waits and its waits at the end.
  std::atomic<uint64_t> networkNanoseconds{0};
};

// Adds the time between each Start and the Stop after it to the network loop's own work; a Start while
// running and a Stop while stopped do nothing, and so does all of it without timings.
class PackStopwatch {
 public:
  explicit PackStopwatch(PackTimings* timings) : timings_(timings) {}
  ~PackStopwatch() { Stop(); }
  PackStopwatch(const PackStopwatch&) = delete;
  PackStopwatch& operator=(const PackStopwatch&) = delete;
  void Start() {
    if (timings_ == nullptr || running_) return;
    running_ = true;
    start_ = std::chrono::steady_clock::now();
  }
  void Stop() {
    if (timings_ == nullptr || !running_) return;
    running_ = false;
    const auto spent = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start_);
    timings_->networkNanoseconds += static_cast<uint64_t>(spent.count());
  }

 private:
  PackTimings* timings_;
  bool running_ = false;
  std::chrono::steady_clock::time_point start_{};
};

// Adds the time from its making to its end to a step; does nothing without timings.
class PackTimer {
 public:
  PackTimer(PackTimings* timings, PackTimings::Step step) : timings_(timings), step_(step) {
    if (timings_ != nullptr) start_ = std::chrono::steady_clock::now();
  }
  ~PackTimer() {
    if (timings_ == nullptr) return;
    const auto spent = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start_);
    timings_->nanoseconds[step_] += static_cast<uint64_t>(spent.count());
    timings_->counts[step_] += 1;
  }
  PackTimer(const PackTimer&) = delete;
  PackTimer& operator=(const PackTimer&) = delete;

 private:
  PackTimings* timings_;
  PackTimings::Step step_;
  std::chrono::steady_clock::time_point start_{};
};

}  // namespace qor::launcher
