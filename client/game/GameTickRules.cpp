#include "client/game/GameTickRules.h"

namespace qor::client {

TickTimings& Timings() {
  static TickTimings timings;
  return timings;
}

StartGameAction DecideStartGame(int type, bool freeRideMode, bool worldReady) {
  if (type != 0) return worldReady ? StartGameAction::SkipReload : StartGameAction::PassThrough;
  return freeRideMode ? StartGameAction::FreeRide : StartGameAction::PassThrough;
}

bool InFreeRideWindow(int64_t now, int64_t deadline) { return deadline != 0 && now < deadline; }

WorldReadyCause DecideWorldReady(bool armed, int64_t now, int64_t deadline, bool joeRemoved) {
  if (!armed || deadline == 0) return WorldReadyCause::NotYet;
  if (now < deadline) return joeRemoved ? WorldReadyCause::JoeRemoved : WorldReadyCause::NotYet;
  return WorldReadyCause::WindowEnded;
}

AutostartStep DecideAutostart(const AutostartInputs& in, int64_t delay) {
  if (!in.gameExists || !in.freeRideMode || !in.autostart || in.done || !in.mainMenuReached || !in.worldSettingsKnown)
    return AutostartStep::Wait;
  if (in.firstSeen == 0) return AutostartStep::NoteTime;
  return in.now - in.firstSeen >= delay ? AutostartStep::Start : AutostartStep::Wait;
}

bool PlanTrafficLight(const uint16_t* phaseLengths, int count, int64_t clockMs, int a, LightPlan& plan) {
  constexpr int64_t kChangeOver = 4;
  int64_t green = 0, cycle = 0;
  for (int i = 0; i < count; ++i) {
    const int64_t d = phaseLengths[i] * 30 / 100;
    green += d;
    cycle += d + kChangeOver;
  }
  if (count <= 0 || green == 0) return false;
  int64_t s = ((clockMs / 1000) % cycle + cycle) % cycle;
  int j = 0;
  for (; j < count; ++j) {
    const int64_t span = phaseLengths[j] * 30 / 100 + kChangeOver;
    if (s < span) break;
    s -= span;
  }
  const int64_t d = phaseLengths[j] * 30 / 100;
  int64_t left = 0;
  if (s < d) {
    plan.state = 2;
    left = d - s;
  } else if (s < d + 2) {
    plan.state = 3;
    left = d - s + 2;
  } else {
    plan.state = 1;
    left = d - s + 4;
  }
  plan.phase = j;
  plan.timer = static_cast<int>(left) + a;
  return true;
}

}  // namespace qor::client
