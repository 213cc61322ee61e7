#pragma once
// Learning of the game's swap chains: the DXGI factory exports, the factory's swap-chain creation and the
// swap chains' Present and Present1, each hooked once for the process.

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>

struct IDXGIFactory;
struct IDXGISwapChain;

namespace qor::client {

enum class PresentKind : uint8_t { Present = 0, Present1 = 1 };

struct PresentHookOutcome {
  enum class Result : uint8_t {
    AlreadyHooked,  // the address is in the table
    Refused,        // all detours of this kind are taken
    Failed,         // the hook could not be made; its detour number stays used
    Hooked,
  };
  Result result;
  int number = -1;  // the detour number, for Failed and Hooked
};

// Which Present and Present1 functions get hooked, with which detour. Swap chains may be created on several
// game threads at once, so every decision is taken whole under one lock: two of them never share a detour.
class PresentHookBook {
 public:
  static constexpr size_t kTableSize = 8;
  static constexpr int kDetoursPerKind = 4;
  // So a hooked address is never forgotten, and hooked twice.
  static_assert(kTableSize >= 2 * kDetoursPerKind);

  // Makes the hook through `hook(number)` (true on success) unless the address is already hooked or every
  // detour of the kind is used. `hook` runs under the lock and must not come back into the book.
  PresentHookOutcome HookOnce(PresentKind kind, uintptr_t address, const std::function<bool(int number)>& hook);

  bool Contains(uintptr_t address) const;

 private:
  bool ContainsLocked(uintptr_t address) const;

  mutable std::mutex lock_;
  std::array<uintptr_t, kTableSize> table_{};  // 0: empty slot
  std::array<int, 2> counters_{};
};

// Called once, at the end of the game bridge's hook installation. False when dxgi.dll is missing or its
// CreateDXGIFactory1 could not be hooked.
bool InstallDxgiHooks(std::function<void()> frameCallback);

// Hooks the factory's swap-chain creation, on the first factory of the process only.
void HookFactory(IDXGIFactory* factory);

// Hooks the swap chain's Present and Present1 unless hooked already.
void HookSwapChain(IDXGISwapChain* swapChain);

}  // namespace qor::client
