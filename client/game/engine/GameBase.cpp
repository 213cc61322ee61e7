#include "client/game/engine/GameBase.h"

#include <windows.h>

#include <atomic>

namespace qor::client {
namespace {
std::atomic<uintptr_t> g_testBase{0};
}

uintptr_t GameBase() {
  const uintptr_t test = g_testBase.load(std::memory_order_acquire);
  if (test != 0) return test;
  return reinterpret_cast<uintptr_t>(GetModuleHandleW(nullptr));
}

void SetGameBaseForTest(uintptr_t base) { g_testBase.store(base, std::memory_order_release); }

}  // namespace qor::client
