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

bool InFreeRideWindow(bool armed, int64_t now, int64_t deadline) { return armed && deadline != 0 && now < deadline; }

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

}  // namespace qor::client
