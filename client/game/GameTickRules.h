#pragma once
// Pure decisions of the logic-thread tick and the StartGame detour, and the intervals they use.

#include <cstdint>

namespace qor::client {

struct TickTimings {
  int64_t freeRideWindow = 60'000'000'000;  // Joe may appear this long after the free ride loaded
  int64_t autostartDelay = 500'000'000;     // after the main menu is first seen
  float fadeInSeconds = 1.0f;
};

TickTimings& Timings();

enum class StartGameAction {
  PassThrough,  // call the game unchanged
  SkipReload,   // a reload after death once the world is ready: return 1 without calling the game
  FreeRide,     // a new game becomes a free ride
};

StartGameAction DecideStartGame(int type, bool freeRideMode, bool worldReady);

enum class WorldReadyCause { NotYet, JoeRemoved, WindowEnded };

// The free-ride window's verdict for this tick: armed says the deadline flag is set.
WorldReadyCause DecideWorldReady(bool armed, int64_t now, int64_t deadline, bool joeRemoved);

// Whether the free-ride characters are still being removed at now.
bool InFreeRideWindow(bool armed, int64_t now, int64_t deadline);

enum class AutostartStep { Wait, NoteTime, Start };

struct AutostartInputs {
  bool gameExists = false;
  bool freeRideMode = false;
  bool autostart = false;
  bool done = false;
  bool mainMenuReached = false;
  bool worldSettingsKnown = false;
  int64_t firstSeen = 0;  // 0: not yet
  int64_t now = 0;
};

AutostartStep DecideAutostart(const AutostartInputs& in, int64_t delay);

}  // namespace qor::client
