#pragma once
// A GameDE installed on the stand-in game image, with a clock the test sets.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "client/game/GameDE.h"
#include "standin/game/image/StandinGame.h"

namespace qor::test {

// Log lines without their time stamp.
std::vector<std::string> LoggedLines();
bool Logged(const std::string& line);
bool LoggedContaining(const std::string& part);
size_t CountLogged(const std::string& line);

void SetTestClock(int64_t nanoseconds);
void AdvanceTestClock(int64_t nanoseconds);

class StandinTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Makes the image and the stand-in; Install and Boot are left to the test or Start().
  void MakeGame(standin::StandinOptions options = {});
  // MakeGame, Install, Boot.
  void Start(standin::StandinOptions options = {});
  // Runs logic ticks until the world is ready (at most `limit`); true when it became ready.
  bool TickUntilReady(int limit = 20, int64_t step = 100'000'000);
  void Ticks(int count, int64_t step = 100'000'000);
  // Spawns the server's vehicle and ticks until its car stands in the world (at most `limit` ticks): the car, or
  // null.
  uint8_t* SpawnSyncedCar(uint16_t vehicle, const std::string& model, const Vec3& at, int64_t step = 100'000'000,
                          int limit = 5);

  // The stand-in's "fault: " lines: what the game would have crashed on.
  std::vector<std::string> FaultLines();

  // Calls whose arguments the stand-in refuses, on purpose, in this case.
  int expectedFaults = 0;
  uint8_t* image = nullptr;
  std::unique_ptr<standin::StandinGame> standin;
  std::unique_ptr<client::GameDE> game;
};

}  // namespace qor::test
