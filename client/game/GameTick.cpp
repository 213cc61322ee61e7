// The engine-call queue and the logic-thread tick of GameDE.

#include <atomic>
#include <climits>
#include <exception>

#include <fmt/format.h>

#include "client/game/BridgeState.h"
#include "client/game/GameDE.h"
#include "client/game/GameTickRules.h"
#include "client/game/combat/CombatEvents.h"
#include "client/game/engine/EngineAccess.h"
#include "client/game/engine/GameLayout.h"
#include "client/game/engine/GameLua.h"
#include "client/game/local/LocalPlayer.h"
#include "client/game/natives/EntityNatives.h"
#include "client/game/remote/RemotePlayerRules.h"
#include "client/game/remote/RemotePlayers.h"
#include "client/game/traffic/TrafficSharing.h"
#include "client/game/world/IntroSkip.h"
#include "shared/Log.h"

namespace qor::client {
namespace {

constexpr int64_t kFightMovePauseNs = 5'000'000'000;

uintptr_t Address(void* p) { return reinterpret_cast<uintptr_t>(p); }

// Deactivates the character when it exists and is active; true when it did.
bool RemoveIfActive(const char* name, bool isJoe) {
  void* character = FindEntityByName(name);
  if (character == nullptr || (GetEntityFlags(character) & layout::entity::kFlagActive) == 0) return false;
  if (isJoe) {
    LogFormat("[client] removing free ride's Joe ({:#x})", Address(character));
  } else {
    LogFormat("[client] removing free ride's {} ({:#x})", name, Address(character));
  }
  DeactivateEntity(character);
  return true;
}

// The synchronisation debug lines: at most one tick in this long tells them, for the whole process.
constexpr int64_t kSyncLinesEvery = 3'000'000'000;
std::atomic<int64_t> g_nextSyncLines{INT64_MIN};

bool SyncLinesDue(int64_t now) {
  int64_t next = g_nextSyncLines.load();
  if (next == INT64_MIN) next = now;
  if (now < next) return false;
  g_nextSyncLines = now + kSyncLinesEvery;
  return true;
}

// Where each character on foot that is about to be steered stands, against where its player is wanted.
void LogSyncLines(RemotePlayers& players, int64_t now) {
  for (const auto& [id, r] : players.records()) {
    if (r.character == nullptr || r.inVehicle != 0 || now < r.selectionPausedUntil || now < r.movePausedUntil ||
        !r.animationName.empty() || IsCharacterBusy(r.character))
      continue;
    const std::optional<PlayerStateData> sample = players.Sample(id, now);
    float m[12];
    if (!sample || !ReadEntityMatrix(r.character, m)) continue;
    LogFormat(
        "[sync] id {} before move: wanted ({:.2f}, {:.2f}, {:.2f}) heading {:.2f} mode {}, game has ({:.2f}, {:.2f}, "
        "{:.2f}) heading {:.2f}",
        id, sample->position.x, sample->position.y, sample->position.z, sample->heading, sample->moveState, m[3], m[7],
        m[11], MatrixHeading(m));
  }
}

}  // namespace

void GameDE::Post(std::function<void()>&& job) {
  std::lock_guard lock(mainLock);
  jobs.push_back(std::move(job));
}

size_t GameDE::QueuedJobs() {
  std::lock_guard lock(mainLock);
  return jobs.size();
}

void GameDE::RunJobs() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(mainLock);
    batch.swap(jobs);
  }
  for (auto& job : batch) {
    // Nothing may unwind into the game's code; a failing job costs only itself.
    try {
      job();
    } catch (const std::exception& e) {
      LogFormat("[client] a game job failed: {}", e.what());
    } catch (...) {
      Log("[client] a game job failed");
    }
  }
}

void GameDE::RemoveFreeRideCharacters(int64_t now) {
  bool joeRemoved = false;
  if (InFreeRideWindow(now, freeRideDeadline)) {
    for (const char* name : {"Henry", "Hunter", "Escaper"}) RemoveIfActive(name, false);
    joeRemoved = RemoveIfActive("Joe", true);
  }
  switch (DecideWorldReady(freeRideDeadlineArmed, now, freeRideDeadline, joeRemoved)) {
    case WorldReadyCause::NotYet:
      return;
    case WorldReadyCause::JoeRemoved:
      freeRideDeadlineArmed = false;
      Bridge().worldReady = true;
      break;
    case WorldReadyCause::WindowEnded:
      freeRideDeadlineArmed = false;
      Bridge().worldReady = true;
      Log("[client] free ride's script never activated Joe; applying world rules anyway");
      break;
  }
  ApplyWorldRules();
  ApplyMoney();
}

void GameDE::Tick() {
  BridgeState& bridge = Bridge();
  const int64_t now = SteadyNow();

  // 1. The per-tick appliers, in this order, then the fight timers.
  if (bridge.worldReady) {
    local->ApplyInvincibility();
    local->HoldWeapon();
    local->EndAnimation();
    local->ApplyWalkStyles(now);
    local->ApplyMovementLimit(now);
    local->GetInAsPassenger();
    // The car's stored natives run again on it.
    vehicles->Own([this](uint16_t vehicle) { natives->ForgetEntity(fmt::format("vehicle:{}", vehicle)); });
    local->FinishGettingIn(now);
    local->ApplyHud(false);
    traffic->SendAway(now);
    natives->Reapply(SteadyNow());
    // Before the queued jobs: a pause belongs to the character fought, not to a record that a job makes anew.
    for (uint16_t id : combat->TakeFightTimers()) remote->PauseMovement(id, now + kFightMovePauseNs);
  }

  // 2. Free ride loaded.
  if (bridge.freeRideStarted && IsLocalPlayerInWorld()) {
    bridge.freeRideStarted = false;
    Log("[client] free ride loaded, lifting the loading screen");
    if (!FadeScreen(Timings().fadeInSeconds, true)) Log("[client] FadeIn crashed");
    freeRideDeadline = now + Timings().freeRideWindow;
    freeRideDeadlineArmed = true;
  }

  // 3. Free-ride clean-up and world ready.
  RemoveFreeRideCharacters(now);

  // 4. Street population.
  if (streetPopulationArmed && now >= streetPopulationDeadline) {
    streetPopulationArmed = false;
    std::string error;
    if (!RunGameLua("game.traffic:Populate()", error)) LogFormat("[client] could not populate the streets: {}", error);
  }

  // 5. Queue drain.
  if (bridge.worldReady) RunJobs();

  // 7. The synchronisation lines, read before this tick's steering moves anyone.
  if (SyncLinesDue(now)) LogSyncLines(*remote, now);

  // 6 and 8. Remote characters, ready or not; the synced vehicles' cars before the characters are steered into
  // and out of them.
  remote->UpdateCharacters(now);
  vehicles->Update(now);
  remote->Steer(SteadyNow());
}

void GameDE::StartFromMainMenu() {
  AutostartInputs in;
  in.gameExists = true;
  in.freeRideMode = Bridge().freeRideMode;
  in.autostart = Bridge().autostart;
  in.done = autostartDone;
  in.mainMenuReached = IsMainMenuReached();
  in.worldSettingsKnown = Bridge().worldSettingsKnown;
  in.firstSeen = mainMenuFirstSeen;
  in.now = SteadyNow();
  switch (DecideAutostart(in, Timings().autostartDelay)) {
    case AutostartStep::Wait:
      return;
    case AutostartStep::NoteTime:
      mainMenuFirstSeen = in.now != 0 ? in.now : 1;
      return;
    case AutostartStep::Start:
      autostartDone = true;
      Log("[client] main menu is up, starting a new game like the menu does");
      if (!PostNewGameEvent(0, 1)) Log("[client] starting the game crashed");
      return;
  }
}

}  // namespace qor::client
