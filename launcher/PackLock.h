#pragma once
// The lock and wake-ups between the network loop and the file writers. On Windows they are the system's slim
// lock and condition variable, which wait in the process itself: the C++ library's wait and wake there go
// through kernel objects, and under Wine every such call queues at the wineserver with the file calls.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace qor::launcher {

#ifdef _WIN32

class PackMutex {
 public:
  PackMutex() = default;
  PackMutex(const PackMutex&) = delete;
  PackMutex& operator=(const PackMutex&) = delete;
  void lock();
  void unlock();

 private:
  friend class PackCondition;
  void* lock_ = nullptr;  // an SRWLOCK, which starts as all zero
};

class PackCondition {
 public:
  PackCondition() = default;
  PackCondition(const PackCondition&) = delete;
  PackCondition& operator=(const PackCondition&) = delete;

  template <typename Ready>
  void wait(std::unique_lock<PackMutex>& guard, Ready ready) {
    while (!ready()) WaitOnce(*guard.mutex(), kForever);
  }
  // False when `limit` passed with `ready` still false.
  template <typename Ready>
  bool wait_for(std::unique_lock<PackMutex>& guard, std::chrono::milliseconds limit, Ready ready) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!ready()) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return ready();
      WaitOnce(*guard.mutex(), static_cast<unsigned long>(left.count()));
    }
    return true;
  }
  void notify_one();
  void notify_all();

 private:
  static constexpr unsigned long kForever = 0xFFFFFFFF;
  void WaitOnce(PackMutex& mutex, unsigned long milliseconds);
  void* condition_ = nullptr;  // a CONDITION_VARIABLE, which starts as all zero
};

#else

using PackMutex = std::mutex;

class PackCondition {
 public:
  template <typename Ready>
  void wait(std::unique_lock<PackMutex>& guard, Ready ready) {
    condition_.wait(guard, ready);
  }
  template <typename Ready>
  bool wait_for(std::unique_lock<PackMutex>& guard, std::chrono::milliseconds limit, Ready ready) {
    return condition_.wait_for(guard, limit, ready);
  }
  void notify_one() { condition_.notify_one(); }
  void notify_all() { condition_.notify_all(); }

 private:
  std::condition_variable condition_;
};

#endif

}  // namespace qor::launcher
