#include "launcher/CommandLine.h"

namespace qor::launcher {

CommandLineSwitches ParseCommandLine(const std::vector<std::wstring>& arguments) {
  CommandLineSwitches switches;
  for (const std::wstring& argument : arguments) {
    if (argument == L"--play") {
      switches.play = true;
    } else if (argument == L"--offline") {
      switches.offline = true;
    } else if (argument == L"--updated") {
      switches.updated = true;
    }
  }
  return switches;
}

}  // namespace qor::launcher
