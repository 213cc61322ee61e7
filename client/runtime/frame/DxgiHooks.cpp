#include "client/runtime/frame/DxgiHooks.h"

#include <algorithm>

namespace qor::client {

bool PresentHookBook::ContainsLocked(uintptr_t address) const {
  return address != 0 && std::find(table_.begin(), table_.end(), address) != table_.end();
}

bool PresentHookBook::Contains(uintptr_t address) const {
  std::lock_guard<std::mutex> hold(lock_);
  return ContainsLocked(address);
}

PresentHookOutcome PresentHookBook::HookOnce(PresentKind kind, uintptr_t address,
                                             const std::function<bool(int number)>& hook) {
  std::lock_guard<std::mutex> hold(lock_);
  if (ContainsLocked(address)) return {PresentHookOutcome::Result::AlreadyHooked};
  int& counter = counters_[static_cast<size_t>(kind)];
  if (counter >= kDetoursPerKind) return {PresentHookOutcome::Result::Refused};
  const int number = counter++;
  if (!hook(number)) return {PresentHookOutcome::Result::Failed, number};
  // The table holds a slot for every detour, so an empty one is always there.
  *std::find(table_.begin(), table_.end(), uintptr_t{0}) = address;
  return {PresentHookOutcome::Result::Hooked, number};
}

}  // namespace qor::client
