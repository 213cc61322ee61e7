#pragma once
// What the script host reads from the system: the steady clock and the keyboard. Tests set them.

#include <cstdint>
#include <functional>

namespace qor::client {

struct ScriptEnvironment {
  std::function<int64_t()> steadyNs;
  // The foreground window belongs to this process.
  std::function<bool()> foregroundIsOurs;
  // The most significant bit of the key's asynchronous state.
  std::function<bool(int virtualKey)> keyDown;

  // The real clock and keyboard (on Windows; elsewhere no key is ever down).
  static ScriptEnvironment System();
};

}  // namespace qor::client
