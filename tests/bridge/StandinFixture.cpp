#include "tests/bridge/StandinFixture.h"

#include <windows.h>

#include <atomic>

#include "client/game/BridgeState.h"
#include "client/game/engine/GameBase.h"
#include "client/runtime/GameWiring.h"
#include "shared/Log.h"

namespace qor::test {
namespace {
std::atomic<int64_t> g_now{1'000'000'000};
int64_t TestClock() { return g_now.load(); }
}  // namespace

std::vector<std::string> LoggedLines() {
  std::vector<std::string> lines;
  for (const std::string& line : GetRecentLogLines()) lines.push_back(line.size() > 13 ? line.substr(13) : line);
  return lines;
}

bool Logged(const std::string& line) { return CountLogged(line) > 0; }

size_t CountLogged(const std::string& line) {
  size_t n = 0;
  for (const std::string& l : LoggedLines()) n += l == line ? 1 : 0;
  return n;
}

bool LoggedContaining(const std::string& part) {
  for (const std::string& l : LoggedLines())
    if (l.find(part) != std::string::npos) return true;
  return false;
}

void SetTestClock(int64_t nanoseconds) { g_now = nanoseconds; }
void AdvanceTestClock(int64_t nanoseconds) { g_now += nanoseconds; }

void StandinTest::SetUp() { client::SetSteadyClockForTest(&TestClock); }

void StandinTest::TearDown() {
  // Hooks stay in the image, so the image stays too: the process ends after each case.
  game.reset();
  // A guarded call that the stand-in refused looks like an ordinary failure to the bridge; every one is a fault.
  if (standin) {
    EXPECT_EQ(standin->Faults(), expectedFaults) << "the stand-in refused a call's arguments";
  }
}

std::vector<std::string> StandinTest::FaultLines() {
  std::vector<std::string> lines;
  if (standin)
    for (const std::string& line : standin->CallLog())
      if (line.rfind("fault: ", 0) == 0) lines.push_back(line);
  return lines;
}

void StandinTest::MakeGame(standin::StandinOptions options) {
  image = static_cast<uint8_t*>(
      VirtualAlloc(nullptr, standin::kImageSize, MEM_RESERVE | MEM_COMMIT, PAGE_EXECUTE_READWRITE));
  ASSERT_NE(image, nullptr);
  standin = std::make_unique<standin::StandinGame>(image, options);
  client::SetGameBaseForTest(standin->Base());
  game = std::make_unique<client::GameDE>();
  game->runtimeHooks = client::RuntimeHooks();
}

void StandinTest::Start(standin::StandinOptions options) {
  MakeGame(options);
  game->Install([] {});
  standin->Boot();
}

void StandinTest::Ticks(int count, int64_t step) {
  for (int i = 0; i < count; ++i) {
    AdvanceTestClock(step);
    standin->LogicTick();
  }
}

uint8_t* StandinTest::SpawnSyncedCar(uint16_t vehicle, const std::string& model, const Vec3& at, int64_t step,
                                     int limit) {
  VehicleStateData state;
  state.position = at;
  game->SpawnVehicle(vehicle, model, state);
  const std::string name = "qor_vehicle_" + std::to_string(vehicle);
  uint8_t* car = nullptr;
  for (int i = 0; i < limit && car == nullptr; ++i) {
    Ticks(1, step);
    car = standin->FindCar(name);
  }
  return car;
}

bool StandinTest::TickUntilReady(int limit, int64_t step) {
  for (int i = 0; i < limit && !client::Bridge().worldReady; ++i) Ticks(1, step);
  return client::Bridge().worldReady;
}

}  // namespace qor::test
