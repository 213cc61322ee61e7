#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "client/game/GameDE.h"
#include "client/runtime/ClientStartup.h"
#include "shared/Settings.h"
#include "tests/road/RoadProcess.h"

namespace qor {
namespace {

// Records what the init thread asks of the game, in order.
class StartStepsGame : public client::GameDE {
 public:
  explicit StartStepsGame(bool installThrows) : installThrows_(installThrows) {}
  uint8_t GetEdition() override { return Record("edition"), 2; }
  void ApplyWorldSettings(const WorldSettings& w) override {
    Record("world season=" + std::to_string(w.season) + " traffic=" + std::to_string(w.traffic) +
           " police=" + std::to_string(w.police) + " weather='" + w.weather + "' names=" + std::to_string(w.showNames) +
           " bars=" + std::to_string(w.showHealthBars) + " limit=" + std::to_string(w.movementLimit));
  }
  void LoadConfig(const std::wstring& file) override {
    Record(file.size() > 8 && file.substr(file.size() - 8) == L"\\qor.ini" ? "config qor.ini" : "config elsewhere");
  }
  bool Install(FrameCallback onFrame) override {
    Record(onFrame ? "install" : "install without a frame callback");
    if (installThrows_) throw std::runtime_error("no hook engine");
    return true;
  }
  static std::vector<std::string> Calls() {
    std::lock_guard guard(lock_);
    return calls_;
  }

 private:
  static void Record(std::string call) {
    std::lock_guard guard(lock_);
    calls_.push_back(std::move(call));
  }
  bool installThrows_;
  static inline std::mutex lock_;
  static inline std::vector<std::string> calls_;
};

struct StartCase {
  const char* name;
  const char* host;
  bool installThrows;
  std::vector<std::string> calls;
  const char* logLine;
};

void PrintTo(const StartCase& c, std::ostream* out) { *out << c.name; }

class InitThread : public testing::TestWithParam<StartCase> {};

// The library's folder is where the init thread finds qor.ini and writes its log; a library that does nothing
// stands in for it, so the steps run in this process against the recording game.
TEST_P(InitThread, StepsRunInOrderAndTheLauncherIsReleased) {
  const StartCase& c = GetParam();
  test::LauncherFolder f(test::BuiltFile(QOR_SILENT_LIBRARY));
  WriteIniString(f.ini.wstring(), "player", "name", "Vito");
  WriteIniString(f.ini.wstring(), "server", "host", c.host);
  const std::wstring name = L"Local\\qor_ready_" + std::to_wstring(GetCurrentProcessId());
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, name.c_str());
  HMODULE library = LoadLibraryW(f.client.c_str());
  ASSERT_NE(library, nullptr);

  client::StartClient(library, std::make_unique<StartStepsGame>(c.installThrows));
  EXPECT_EQ(WaitForSingleObject(ready, 10000), static_cast<DWORD>(WAIT_OBJECT_0));
  CloseHandle(ready);
  EXPECT_EQ(StartStepsGame::Calls(), c.calls);
  EXPECT_EQ(client::CurrentClientSettings().playerName, "Vito");
  const std::string log = test::ReadWholeFile(f.clientLog);
  EXPECT_NE(log.find(c.logLine), std::string::npos) << log;
  EXPECT_EQ(log.find("ready"), std::string::npos) << "nothing is logged about the event";
}

INSTANTIATE_TEST_SUITE_P(
    Client, InitThread,
    testing::Values(StartCase{"SinglePlayer",
                              "",
                              false,
                              {"edition", "world season=1 traffic=1 police=0 weather='' names=1 bars=0 limit=1",
                               "config qor.ini", "install"},
                              "[client] hooks installed, waiting for the first frame\n"},
                    StartCase{"ServerAndThrowingInstall",
                              "10.0.0.5",
                              true,
                              {"edition", "config qor.ini", "install"},
                              "[client] start-up step 'hooks' failed: no hook engine\n"}),
    [](const testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

TEST(GameDE, InstanceLivesWithTheObjectAndHasNoPageLayerBeforeInstall) {
  EXPECT_EQ(client::GameDE::Instance(), nullptr);
  {
    client::GameDE game;
    EXPECT_EQ(client::GameDE::Instance(), &game);
    EXPECT_EQ(game.GetWebLayer(), nullptr);
    EXPECT_EQ(game.GetEdition(), 2);
  }
  EXPECT_EQ(client::GameDE::Instance(), nullptr);
}

TEST(GameDE, PositionAtTheOriginIsNotInTheWorld) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float x, y, z;
    bool set;
  } cases[] = {
      {0, 0, 0, false}, {-0.0f, 0, -0.0f, false}, {nan, 0, 0, true}, {0, 0, 1e-30f, true}, {0, -250.5f, 0, true},
  };
  for (const auto& c : cases) {
    float m[12] = {1, 0, 0, c.x, 0, 1, 0, c.y, 0, 0, 1, c.z};
    EXPECT_EQ(client::IsPositionSet(m), c.set) << c.x << ' ' << c.y << ' ' << c.z;
  }
}

}  // namespace
}  // namespace qor
