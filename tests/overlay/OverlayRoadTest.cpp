// End to end: the launcher starts the stand-in game with the client loaded and a test game server set; keys sent
// to the game's window from the X display open the chat, type a line and send it, and the server receives it,
// while the game's DirectInput sees none of the typed keys, and the keys held when it opened are let go for the game;
// G next to the server's car gets the player in beside
// the driver's seat.

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "launcher/LaunchGame.h"
#include "shared/Settings.h"
#include "tests/peers/game_server/GameServerPeer.h"
#include "tests/peers/game_server/GameServerVehicles.h"
#include "tests/road/RoadProcess.h"
#include "tests/support/Desktop.h"

namespace qor {
namespace {

namespace w = qor::test::wire;

void X(const std::string& commands) { qor::test::StartXdotool("Mafia II: Definitive Edition", commands); }

std::string ChatOf(const std::vector<test::ClientMessage>& messages) {
  for (const test::ClientMessage& m : messages) {
    if (m.id() == 68 && m.bytes.size() >= 3) return std::string(m.bytes.begin() + 3, m.bytes.end());
  }
  return "";
}

// The stand-in game started by the launcher with the client, which joins the test server; the server sends
// `afterWelcome` once it has welcomed the client.
class OverlayRoad : public ::testing::Test {
 protected:
  OverlayRoad() : f(test::BuiltFile(QOR_CLIENT_DLL)) {}

  void Start(std::vector<std::vector<uint8_t>> afterWelcome) {
    ASSERT_NE(server.port(), 0);
    server.AnswerHelloWithWelcome(w::Welcome{});
    server.SetAfterWelcome(std::move(afterWelcome));
    SetEnvironmentVariableW(L"QOR_STANDIN_RUN_MS", L"40000");
    WriteIniString(f.ini.wstring(), "server", "host", "127.0.0.1");
    WriteIniString(f.ini.wstring(), "server", "port", std::to_string(server.port()));
    const launcher::LaunchResult r = launcher::LaunchGame(f.gameExe.wstring(), f.client.wstring());
    game = std::make_unique<test::GameProcess>(r.processId);
    ASSERT_TRUE(r.ok) << r.error;
  }

  test::GameServerPeer server;
  test::LauncherFolder f;
  std::unique_ptr<test::GameProcess> game;
};

TEST_F(OverlayRoad, KeysOpenTheChatTypeALineAndTheServerGetsIt) {
  ASSERT_NO_FATAL_FAILURE(Start({w::BuildResourceCount(0, 0), w::BuildChat("Welcome to the road", 0x80FF80)}));
  ASSERT_TRUE(test::WaitForText(f.clientLog, "[client] joined the server", std::chrono::milliseconds(20000)))
      << test::ReadWholeFile(f.clientLog);
  ASSERT_TRUE(test::WaitForText(f.gameLog, "input: DirectInput keyboard and mouse ready"))
      << test::ReadWholeFile(f.gameLog);

  // Held as a person holds a key, so a frame sees it down; one chain, since Wine does not wait for xdotool. The
  // line starts with the opening key's own letter, typed well within a second of opening.
  X("windowfocus --sync keydown t sleep 0.2 keyup t sleep 0.3 type --delay 50 --args 1 \"thanks road\" sleep 0.5 "
    "key Return");
  ASSERT_TRUE(server.WaitUntil([&] { return !ChatOf(server.Messages()).empty(); }, std::chrono::seconds(10)))
      << test::ReadWholeFile(f.clientLog) << test::ReadWholeFile(f.gameLog);
  EXPECT_EQ(ChatOf(server.Messages()), "thanks road") << "the key that opened the chat typed nothing, the next t stays";

  // The letters typed while the chat was open never reached the game (H is item 0x23, R 0x13).
  const std::string gameLog = test::ReadWholeFile(f.gameLog);
  EXPECT_EQ(gameLog.find("input: DirectInput key item 0x23 down"), std::string::npos) << gameLog;
  EXPECT_EQ(gameLog.find("input: DirectInput key item 0x13 down"), std::string::npos) << gameLog;
}

// What the stand-in game holds last in one of its views, as it logged it ("none", or the keys).
std::string LastHeld(const std::filesystem::path& log, const std::string& view) {
  const std::string text = test::ReadWholeFile(log);
  const std::string marker = "input: " + view + " held: ";
  const size_t at = text.rfind(marker);
  if (at == std::string::npos) return "";
  const size_t from = at + marker.size();
  return text.substr(from, text.find(" (qpc", from) - from);
}

// A player walking with W held opens the chat with T and lets go of both while typing: once the chat is closed the
// game holds neither, in its window's keys or its buffered DirectInput keys; B pressed afterwards is the last
// change both see.
TEST_F(OverlayRoad, KeysLetGoWhileTheChatIsOpenAreLetGoForTheGame) {
  ASSERT_NO_FATAL_FAILURE(Start({w::BuildResourceCount(0, 0)}));
  ASSERT_TRUE(test::WaitForText(f.clientLog, "[client] joined the server", std::chrono::milliseconds(20000)))
      << test::ReadWholeFile(f.clientLog);
  ASSERT_TRUE(test::WaitForText(f.gameLog, "input: DirectInput keyboard and mouse ready"))
      << test::ReadWholeFile(f.gameLog);

  X("windowfocus --sync keydown w sleep 0.5 keydown t sleep 0.2 keyup t sleep 1 keyup w sleep 0.5 key Escape sleep "
    "1 keydown b sleep 0.2 keyup b");
  ASSERT_TRUE(test::WaitForText(f.gameLog, "input: DirectInput key item 0x30 down")) << test::ReadWholeFile(f.gameLog);
  const std::string gameLog = test::ReadWholeFile(f.gameLog);
  ASSERT_NE(gameLog.find("input: window keys held: 0x57"), std::string::npos) << "W went down for the game\n"
                                                                              << gameLog;
  ASSERT_NE(gameLog.find("input: DirectInput key items held: 0x11"), std::string::npos) << gameLog;
  ASSERT_NE(gameLog.find("input: window key 0x42 down"), std::string::npos) << gameLog;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while ((LastHeld(f.gameLog, "window keys") != "none" || LastHeld(f.gameLog, "DirectInput key items") != "none") &&
         std::chrono::steady_clock::now() < until) {
    Sleep(50);
  }
  EXPECT_EQ(LastHeld(f.gameLog, "window keys"), "none") << test::ReadWholeFile(f.gameLog);
  EXPECT_EQ(LastHeld(f.gameLog, "DirectInput key items"), "none") << test::ReadWholeFile(f.gameLog);
}

// The free ride puts the player at (-1500, 300, 2); the server's car stands 2 m east of him.
TEST_F(OverlayRoad, GNextToTheServersCarGetsThePlayerInAsAPassenger) {
  w::VehicleWireState car;
  car.position = {-1498, 300, 2};
  ASSERT_NO_FATAL_FAILURE(Start({w::BuildResourceCount(0, 0), w::BuildVehicleStreamIn(3, "Shubert_E_Six", car)}));
  const std::filesystem::path calls = f.gameExe.parent_path() / "standin_calls.log";
  ASSERT_TRUE(test::WaitForText(f.clientLog, "[client] vehicle 3 (Shubert_E_Six) is in the world",
                                std::chrono::milliseconds(20000)))
      << test::ReadWholeFile(f.clientLog) << test::ReadWholeFile(f.gameLog);
  ASSERT_TRUE(test::WaitForText(f.gameLog, "input: DirectInput keyboard and mouse ready"))
      << test::ReadWholeFile(f.gameLog);

  X("windowfocus --sync keydown g sleep 0.3 keyup g");
  EXPECT_TRUE(test::WaitForText(f.clientLog, "[client] getting in as a passenger (seat 1)"))
      << test::ReadWholeFile(f.clientLog);
  EXPECT_TRUE(test::WaitForText(calls, "CarCommand in seat 1")) << test::ReadWholeFile(calls);
}

}  // namespace
}  // namespace qor
