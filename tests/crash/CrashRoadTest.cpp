// End to end: the launcher starts the stand-in game with the client loaded; the game's render thread faults for
// real, and the client's log says where: the stand-in's module with the offset of the faulting function.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "launcher/LaunchGame.h"
#include "tests/road/RoadProcess.h"

namespace qor {
namespace {

std::vector<std::string> LinesWith(const std::string& log, const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);)
    if (line.find(text) != std::string::npos) lines.push_back(line);
  return lines;
}

TEST(CrashRoad, AFaultOnTheGamesRenderThreadIsReportedWithModuleAndOffset) {
  SetEnvironmentVariableW(L"QOR_STANDIN_RUN_MS", L"30000");
  SetEnvironmentVariableW(L"QOR_STANDIN_FAULT_FRAME", L"40");
  test::LauncherFolder f(test::BuiltFile(QOR_CLIENT_DLL));
  const launcher::LaunchResult r = launcher::LaunchGame(f.gameExe.wstring(), f.client.wstring());
  SetEnvironmentVariableW(L"QOR_STANDIN_FAULT_FRAME", nullptr);
  test::GameProcess game(r.processId);
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(WaitForSingleObject(game.handle(), 20000), WAIT_OBJECT_0) << "the game outlived its fault\n"
                                                                      << test::ReadWholeFile(f.gameLog);
  DWORD code = 0;
  GetExitCodeProcess(game.handle(), &code);
  EXPECT_EQ(code, static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION)) << "the handler lets the crash go on";

  const std::string gameLog = test::ReadWholeFile(f.gameLog);
  const std::string clientLog = test::ReadWholeFile(f.clientLog);
  const std::vector<std::string> said = LinesWith(gameLog, "faulting on purpose at offset ");
  ASSERT_EQ(said.size(), 1u) << gameLog;
  const size_t at = said[0].find("offset ") + 7;
  const unsigned long site = std::strtoul(said[0].c_str() + at, nullptr, 16);

  // One report, for the fault itself: whatever the client did guarded before left nothing.
  const std::vector<std::string> reports = LinesWith(clientLog, "[crash] exception ");
  ASSERT_EQ(reports.size(), 1u) << clientLog;
  const std::string head = "[crash] exception C0000005 at Mafia II Definitive Edition.exe+";
  const size_t where = reports[0].find(head);
  ASSERT_NE(where, std::string::npos) << reports[0];
  const unsigned long offset = std::strtoul(reports[0].c_str() + where + head.size(), nullptr, 16);
  EXPECT_GE(offset, site) << reports[0];
  EXPECT_LT(offset, site + 0x40) << "inside the function that faulted: " << reports[0];
  EXPECT_EQ(LinesWith(clientLog, "[crash]   writing address 0x10").size(), 1u) << clientLog;
}

}  // namespace
}  // namespace qor
