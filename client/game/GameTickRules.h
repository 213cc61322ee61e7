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

// Whether the free-ride characters are still being removed at now: the whole window, also once ready.
bool InFreeRideWindow(int64_t now, int64_t deadline);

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

// Traffic lights that follow the server clock: which phase, state and timer a light should show.
struct LightPlan {
  int phase = 0;
  int state = 0;  // 2 go, 3 about to change, 1 stop
  int timer = 0;  // seconds left plus the game's own argument
};

// phaseLengths: the u16 of each phase entry; clockMs: steady milliseconds plus the server clock offset.
// False when the phases give no cycle (every phase of length 0), so the light is left to the game.
bool PlanTrafficLight(const uint16_t* phaseLengths, int count, int64_t clockMs, int a, LightPlan& plan);

}  // namespace qor::client
