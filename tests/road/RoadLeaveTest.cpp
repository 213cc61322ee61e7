// Leaving the game: the player closes the game's window while joined; the game ends as it always does, at once,
// and the server hears the player leave instead of keeping a ghost until its own time-out.

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "launcher/LaunchGame.h"
#include "shared/Settings.h"
#include "tests/peers/game_server/GameServerPeer.h"
#include "tests/road/RoadProcess.h"

namespace qor {
namespace {

using std::chrono::milliseconds;

struct WindowSearch {
  DWORD pid;
  HWND window;
};

HWND GameWindow(DWORD pid) {
  WindowSearch search{pid, nullptr};
  EnumWindows(
      [](HWND window, LPARAM param) -> BOOL {
        auto* s = reinterpret_cast<WindowSearch*>(param);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner != s->pid || !IsWindowVisible(window)) return TRUE;
        s->window = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.window;
}

TEST(LeavingTheGame, ClosingTheWindowEndsTheGameAndTheServerHearsThePlayerLeave) {
  test::GameServerPeer server;
  ASSERT_NE(server.port(), 0);
  server.AnswerHelloWithWelcome({});
  // A safety net only: the test closes the window long before.
  SetEnvironmentVariableW(L"QOR_STANDIN_RUN_MS", L"60000");
  test::LauncherFolder f(test::BuiltFile(QOR_CLIENT_DLL));
  WriteIniString(f.ini.wstring(), "player", "name", "Leaver");
  WriteIniString(f.ini.wstring(), "server", "host", "127.0.0.1");
  WriteIniString(f.ini.wstring(), "server", "port", std::to_string(server.port()));

  const launcher::LaunchResult r = launcher::LaunchGame(f.gameExe.wstring(), f.client.wstring());
  test::GameProcess game(r.processId);
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_TRUE(
      server.WaitUntil([&] { return server.Connections() == 1 && !server.Messages().empty(); }, milliseconds(30000)))
      << test::ReadWholeFile(f.clientLog);
  ASSERT_TRUE(test::WaitForText(f.clientLog, "[client] joined the server")) << test::ReadWholeFile(f.clientLog);
  ASSERT_EQ(server.Disconnections(), 0);

  HWND window = GameWindow(r.processId);
  ASSERT_NE(window, nullptr);
  PostMessageW(window, WM_CLOSE, 0, 0);
  // The stand-in's own window teardown takes about 2 s under a bare X server; a hung exit takes for ever.
  ASSERT_EQ(WaitForSingleObject(game.handle(), 15000), static_cast<DWORD>(WAIT_OBJECT_0))
      << test::ReadWholeFile(f.gameLog);
  DWORD code = 1;
  GetExitCodeProcess(game.handle(), &code);
  EXPECT_EQ(code, 0u);
  EXPECT_NE(test::ReadWholeFile(f.gameLog).find("message loop ended"), std::string::npos);

  // ENet's own time-out would take 5 s at the least.
  EXPECT_TRUE(server.WaitUntil([&] { return server.Disconnections() == 1; }, milliseconds(1500)));
}

}  // namespace
}  // namespace qor
