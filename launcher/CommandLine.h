#pragma once
// The launcher's switches; every argument after the program name is compared whole.

#include <string>
#include <vector>

namespace qor::launcher {

struct CommandLineSwitches {
  bool play = false;     // headless start, no window
  bool offline = false;  // with play: single player
  bool updated = false;  // started again by a self-update
};

// `arguments` excludes the program name; anything unknown is ignored.
CommandLineSwitches ParseCommandLine(const std::vector<std::wstring>& arguments);

}  // namespace qor::launcher
