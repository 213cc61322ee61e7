#include "launcher/CommandLine.h"

#include <gtest/gtest.h>

namespace qor::launcher {
namespace {

struct SwitchCase {
  std::vector<std::wstring> arguments;
  bool play;
  bool offline;
  bool updated;
};

TEST(CommandLine, SwitchesAreWholeCaseSensitiveAndInAnyOrder) {
  const SwitchCase cases[] = {
      {{}, false, false, false},
      {{L"--offline"}, false, true, false},  // without --play the window opens as usual
      {{L"--play", L"--offline"}, true, true, false},
      {{L"--offline", L"--play"}, true, true, false},
      {{L"--updated"}, false, false, true},
      {{L"--PLAY", L"-play", L"--play=1", L"--playx", L" --play"}, false, false, false},
      {{L"junk", L"--play", L"--updated", L"more"}, true, false, true},
      {{L"--play", L"--play"}, true, false, false},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const SwitchCase& c = cases[i];
    SCOPED_TRACE(i);
    const CommandLineSwitches switches = ParseCommandLine(c.arguments);
    EXPECT_EQ(switches.play, c.play);
    EXPECT_EQ(switches.offline, c.offline);
    EXPECT_EQ(switches.updated, c.updated);
  }
}

}  // namespace
}  // namespace qor::launcher
