// End to end: the launcher starts the stand-in game with the client loaded; the game's render thread faults for
// real, or overflows its stack, and the client's log says where: the stand-in's module with the offset of the
// faulting function.

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "launcher/LaunchGame.h"
#include "tests/road/RoadProcess.h"

namespace qor {
namespace {

// The stand-in reaches its faulting frame some 15 s after the launch here, twice that on a loaded machine.
constexpr DWORD kFaultWaitMs = 45000;

std::vector<std::string> LinesWith(const std::string& log, const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);)
    if (line.find(text) != std::string::npos) lines.push_back(line);
  return lines;
}

// The offset of the function the stand-in says it faults in, from the game's log.
unsigned long FaultSite(const std::string& gameLog) {
  const std::vector<std::string> said = LinesWith(gameLog, "faulting on purpose at offset ");
  if (said.size() != 1) {
    ADD_FAILURE() << gameLog;
    return 0;
  }
  return std::strtoul(said[0].c_str() + said[0].find("offset ") + 7, nullptr, 16);
}

// The report's offset into the game's module, inside the function that faulted.
void ExpectOneReportInside(const std::string& clientLog, const char* code, unsigned long site, unsigned long size) {
  const std::vector<std::string> reports = LinesWith(clientLog, "[crash] exception ");
  ASSERT_EQ(reports.size(), 1u) << clientLog;
  const std::string head = std::string("[crash] exception ") + code + " at Mafia II Definitive Edition.exe+";
  const size_t where = reports[0].find(head);
  ASSERT_NE(where, std::string::npos) << reports[0];
  const unsigned long offset = std::strtoul(reports[0].c_str() + where + head.size(), nullptr, 16);
  EXPECT_GE(offset, site) << reports[0];
  EXPECT_LT(offset, site + size) << "inside the function that faulted: " << reports[0];
}

struct LaunchedToFault {
  explicit LaunchedToFault(const wchar_t* kind) : folder(test::BuiltFile(QOR_CLIENT_DLL)) {
    SetEnvironmentVariableW(L"QOR_STANDIN_RUN_MS", L"30000");
    SetEnvironmentVariableW(L"QOR_STANDIN_FAULT_FRAME", L"40");
    SetEnvironmentVariableW(L"QOR_STANDIN_FAULT_KIND", kind);
    result = launcher::LaunchGame(folder.gameExe.wstring(), folder.client.wstring());
    SetEnvironmentVariableW(L"QOR_STANDIN_FAULT_FRAME", nullptr);
    SetEnvironmentVariableW(L"QOR_STANDIN_FAULT_KIND", nullptr);
  }
  test::LauncherFolder folder;
  launcher::LaunchResult result;
};

TEST(CrashRoad, AFaultOnTheGamesRenderThreadIsReportedWithModuleAndOffset) {
  const LaunchedToFault launched(L"write");
  test::GameProcess game(launched.result.processId);
  ASSERT_TRUE(launched.result.ok) << launched.result.error;
  ASSERT_EQ(WaitForSingleObject(game.handle(), kFaultWaitMs), WAIT_OBJECT_0)
      << "the game outlived its fault\n"
      << test::ReadWholeFile(launched.folder.gameLog);
  DWORD code = 0;
  GetExitCodeProcess(game.handle(), &code);
  EXPECT_EQ(code, static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION)) << "the handler lets the crash go on";

  const std::string clientLog = test::ReadWholeFile(launched.folder.clientLog);
  // One report, for the fault itself: whatever the client did guarded before left nothing.
  ExpectOneReportInside(clientLog, "C0000005", FaultSite(test::ReadWholeFile(launched.folder.gameLog)), 0x40);
  EXPECT_EQ(LinesWith(clientLog, "[crash]   writing address 0x10").size(), 1u) << clientLog;
}

// The render thread has 1 MiB of reserve and the guarantee the client gave it at its first frame.
TEST(CrashRoad, AStackOverflowOnTheGamesRenderThreadIsReported) {
  const LaunchedToFault launched(L"overflow");
  test::GameProcess game(launched.result.processId);
  ASSERT_TRUE(launched.result.ok) << launched.result.error;
  ASSERT_TRUE(test::WaitForText(launched.folder.clientLog, "[crash]   #15 ", std::chrono::milliseconds(kFaultWaitMs)))
      << test::ReadWholeFile(launched.folder.clientLog) << test::ReadWholeFile(launched.folder.gameLog);
  const std::string clientLog = test::ReadWholeFile(launched.folder.clientLog);
  const unsigned long site = FaultSite(test::ReadWholeFile(launched.folder.gameLog));
  ExpectOneReportInside(clientLog, "C00000FD", site, 0x100);
  for (const std::string& frame : LinesWith(clientLog, "[crash]   #"))
    EXPECT_NE(frame.find("Mafia II Definitive Edition.exe+"), std::string::npos) << frame;
}

}  // namespace
}  // namespace qor
