// GameDE's operations on the local player: checked and copied on the calling thread, done on the logic thread.

#include <windows.h>

#include <cmath>
#include <cstring>

#include "client/game/BridgeState.h"
#include "client/game/CarAccess.h"
#include "client/game/CharacterAccess.h"
#include "client/game/EngineAccess.h"
#include "client/game/EngineGuard.h"
#include "client/game/GameBase.h"
#include "client/game/GameDE.h"
#include "client/game/GameLua.h"
#include "client/game/GameOffsets.h"
#include "client/game/ModelNameRule.h"
#include "client/game/RemotePlayers.h"
#include "shared/Log.h"

namespace qor::client {
namespace {

constexpr uint16_t kNoVehicle = 0xFFFF;
constexpr int64_t kGetInWalkNs = 2 * kNanosecondsPerSecond;
constexpr int64_t kGetInAnimatedExtraNs = 8 * kNanosecondsPerSecond;
constexpr int64_t kGetOutAnimatedNs = 6 * kNanosecondsPerSecond;
constexpr int64_t kGetOutAtOnceNs = 2 * kNanosecondsPerSecond;

// The local character as the closures may change it: null unless it passes the identity check.
void* LocalCharacter() { return LocalPlayerEntity(); }

// Alive only when the dead flag reads and is clear; a failed read counts as not alive.
bool IsAlive(void* character) {
  bool dead = true;
  return ReadDeadFlag(character, dead) && !dead;
}

// A value from the server that is not finite would go into game memory unchanged.
bool RefuseNonFinite(bool finite, const char* what) {
  if (!finite) LogFormat("[client] {}: not a finite number, ignored", what);
  return !finite;
}

void MoveLocalCharacter(const Vec3& position, float heading) {
  void* character = LocalCharacter();
  if (character == nullptr) {
    Log("[client] can't move the player: not in the world");
    return;
  }
  SetPosition(character, position);
  SetDirection(character, HeadingDirection(heading));
  LogFormat("[client] moved to ({:.1f}, {:.1f}, {:.1f})", position.x, position.y, position.z);
}

}  // namespace

void GameDE::RunLocalPlayerLua(const std::string& code, const char* what) {
  std::string error;
  if (!RunGameLua(LocalPlayerChunk(code), error)) LogFormat("[client] {}: {}", what, error);
}

void GameDE::SetLocalSkin(const std::string& model) {
  const std::string name = model.empty() ? std::string(kDefaultLook) : model;
  if (!IsModelName(name)) {
    LogFormat("[client] skin '{}': not a model name", model);
    return;
  }
  Post([this, name] {
    localSkin = name;
    DropCopiesOfLocalLook();
    std::string error;
    if (ChangeLocalModel(name, error)) {
      LogFormat("[client] skin {}", name);
    } else {
      LogFormat("[client] could not change the skin to {}: {}", name, error);
    }
  });
}

bool GameDE::ChangeLocalModel(const std::string& spec, std::string& error) {
  const ModelSpec model = SplitModelSpec(spec);
  const std::string chunk = ChangePlayerModelChunk(model.name);
  if (model.folder == "player") return RunGameLua(chunk, error);
  const std::string format = ModelPathFormat(model.folder);
  if (format.empty()) {
    error = "folder name too long: " + model.folder;
    return false;
  }
  char* bytes = GameAddress<char>(offsets::kModelPathFormat);
  DWORD protection = 0;
  if (!VirtualProtect(bytes, kModelPathFormatBytes, PAGE_READWRITE, &protection)) {
    error = "can't change the model path";
    return false;
  }
  char saved[kModelPathFormatBytes];
  const char* path = format.c_str();
  // Saved apart from the copy: a copy that faults partway must still get the game's own text back.
  const bool savedOk = Guarded([&] { std::memcpy(saved, bytes, kModelPathFormatBytes); });
  const bool swapped = savedOk && Guarded([&] { std::memcpy(bytes, path, format.size() + 1); });
  bool ok = false;
  if (swapped) {
    ok = RunGameLua(chunk, error);
  } else {
    error = "can't change the model path";
  }
  // The game's own text and protection come back whatever the copy or the chunk did.
  if (savedOk) Guarded([&] { std::memcpy(bytes, saved, kModelPathFormatBytes); });
  DWORD ignored = 0;
  VirtualProtect(bytes, kModelPathFormatBytes, protection, &ignored);
  return ok;
}

void GameDE::DropCopiesOfLocalLook() { remote->DropCopiesOfLocalLook(); }

void GameDE::SetRemoteSkin(uint16_t player, const std::string& model) {
  const std::string name = IsModelName(model) ? model : std::string();
  Post([this, player, name] {
    LogFormat("[client] player {} wears {}", player, name.empty() ? "the default" : name);
    {
      std::lock_guard lock(mainLock);
      remoteSkins[player] = name;
    }
    remote->SetWantedModel(player, name);
  });
}

void GameDE::SetLocalPosition(const Vec3& position, float heading) {
  if (RefuseNonFinite(IsFinite(position) && std::isfinite(heading), "position")) return;
  Post([position, heading] { MoveLocalCharacter(position, heading); });
}

void GameDE::SetLocalHealth(float percent) {
  if (RefuseNonFinite(std::isfinite(percent), "health")) return;
  Post([percent] {
    void* character = LocalCharacter();
    if (character == nullptr || !IsAlive(character)) return;
    WriteRawHealth(character, std::max(1.0f, PercentToRaw(percent)));
  });
}

void GameDE::KillLocalPlayer() {
  Post([] {
    void* character = LocalCharacter();
    if (character == nullptr || !IsAlive(character)) return;
    ClearProtection(character);
    float m[12];
    Vec3 at;
    if (ReadEntityMatrix(character, m)) at = {m[3], m[7], m[11]};
    std::array<uint8_t, kKillMessageBytes> message =
        BuildKillMessage(GameBase() + offsets::kKillMessageVtable, LocalPlayerId(), at);
    // Through the game's address, so the damage detour sees it as the game's own call and records the death.
    DamageCharacter(character, message.data());
    Log("[client] killed by the server");
  });
}

void GameDE::RespawnLocalPlayer(const Vec3& position, float heading, float health) {
  // A place that is no number costs only the move: the player still comes back to life.
  const bool moves = !RefuseNonFinite(IsFinite(position) && std::isfinite(heading), "position");
  if (RefuseNonFinite(std::isfinite(health), "health")) return;
  // One job, so that no drain sees him revived where he died.
  Post([this, position, heading, health, moves] {
    void* character = LocalCharacter();
    bool dead = false;
    if (character != nullptr && ReadDeadFlag(character, dead)) {
      const float raw = PercentToRaw(health);
      if (dead) {
        ReviveLocalPlayer(raw);
        Log("[client] respawned");
      } else {
        WriteRawHealth(character, std::max(1.0f, raw));
      }
    }
    if (moves) MoveLocalCharacter(position, heading);
  });
}

void GameDE::ReviveLocalPlayer(float raw) {
  void* character = LocalCharacter();
  if (character == nullptr) return;
  const bool revived = ReviveCharacter(character, raw);
  DropCopiesOfLocalLook();
  std::string error = "the engine call crashed";
  bool ok = revived && RunGameLua("game.game:GetActivePlayer():SetPhysState(0)", error);
  if (ok) ok = ChangeLocalModel(localSkin.empty() ? std::string(kDefaultLook) : localSkin, error);
  if (!ok) {
    LogFormat("[client] reviving failed: {}", error);
    return;
  }
  if (!DeactivateEntity(character) || !ActivateEntity(character))
    Log("[client] reviving: re-activating the character crashed");
  WriteRawHealth(character, raw);
  ApplyControlStyle();
}

void GameDE::SetDamageRules(bool invincibleNow, bool regeneratesNow) {
  invincible = invincibleNow;
  Bridge().regenerates = regeneratesNow;
  LogFormat("[client] damage rules: {}, health {}", invincibleNow ? "invincible" : "vulnerable",
            regeneratesNow ? "regenerates" : "doesn't regenerate");
}

void GameDE::GiveLocalWeapon(int32_t weapon, int32_t ammunition) {
  Post([this, weapon, ammunition] { RunLocalPlayerLua(GiveWeaponChunk(weapon, ammunition), "giving a weapon"); });
}

void GameDE::RemoveLocalWeapon(int32_t weapon) {
  Post([this, weapon] {
    RunLocalPlayerLua(RemoveWeaponChunk(weapon), weapon == 255 ? "removing weapons" : "removing a weapon");
  });
}

void GameDE::SetLocalWeaponInHand(int32_t weapon) { weaponToHold.Request(weapon); }

void GameDE::SetLocalOption(PlayerOption option, int32_t value) {
  if (option == PlayerOption::HiddenHudMask) {
    serverHudMask = static_cast<uint32_t>(value);
    Post([this] { ApplyHud(true); });
    return;
  }
  Post([this, option, value] { ApplyOption(static_cast<uint8_t>(option), value); });
}

void GameDE::ApplyOption(uint8_t option, int32_t value) {
  const std::optional<OptionChunk> chunk = OptionChunkFor(option, value);
  if (!chunk) return;
  if (option == static_cast<uint8_t>(PlayerOption::Freeze)) frozen = value != 0;
  RunLocalPlayerLua(chunk->code, chunk->what);
}

void GameDE::SetScriptHudHidden(uint32_t hudMask) {
  scriptHudMask = hudMask;
  Post([this] { ApplyHud(true); });
}

void GameDE::ApplyHud(bool force) {
  const uint32_t hidden = serverHudMask.load() | scriptHudMask.load();
  const int64_t now = SteadyNow();
  if (!HudApplyDue(force, hidden, appliedHudMask, now, lastHudApply)) return;
  lastHudApply = now;
  const std::string chunk = HudChunk(hidden, appliedHudMask);
  appliedHudMask = hidden;
  if (chunk.empty()) return;
  std::string error;
  if (!RunGameLua(chunk, error)) LogFormat("[client] HUD: {}", error);
}

void GameDE::PutLocalInVehicle(uint16_t vehicle, int32_t seat, bool animated) {
  Post([this, vehicle, seat, animated] {
    void* character = LocalCharacter();
    if (character == nullptr) return;
    void* current = CarOfCharacter(character);
    if (vehicle != kNoVehicle) {
      void* car = CarOfSyncedVehicle(vehicle);
      if (car == nullptr) {
        LogFormat("[client] can't get into vehicle {}: not here", vehicle);
        return;
      }
      if (car == current) return;
      // The seat comes from the server; the game is never asked for one the car does not have.
      const int32_t seats = VehicleSeatCount(car);
      if (seat < 0 || (seats > 0 && seat >= seats)) {
        LogFormat("[client] can't get into vehicle {}: it has no seat {}", vehicle, seat);
        return;
      }
      LogFormat("[client] the server puts us in vehicle {} (seat {}{})", vehicle, seat, animated ? "" : ", at once");
      GetIntoCar(car, seat, animated);
      return;
    }
    if (current == nullptr) return;
    RunLocalPlayerLua("p:LockControls(true)", "getting out");
    if (!CarCommand(character, current, 0, false, !animated)) Log("[client] getting out failed");
    getInCar = current;
    getInLeaving = true;
    getInDeadline = SteadyNow() + (animated ? kGetOutAnimatedNs : kGetOutAtOnceNs);
  });
}

void GameDE::GetIntoCar(void* car, int seat, bool animated) {
  void* character = LocalCharacter();
  if (character == nullptr || car == nullptr) return;
  ClearCharacterActions(character);
  Bridge().localPassengerCar = seat != 0 ? car : nullptr;
  RunLocalPlayerLua("p:LockControls(true)", "getting in");
  if (!CarCommand(character, car, seat, true, !animated)) Log("[client] getting into the car failed");
  getInCar = car;
  getInLeaving = false;
  getInDeadline = SteadyNow() + kGetInWalkNs + (animated ? kGetInAnimatedExtraNs : 0);
}

void GameDE::PlayLocalAnimation(const std::string& animation, bool loop) {
  Post([this, animation, loop] {
    void* character = LocalCharacter();
    if (character == nullptr) return;
    if (!animation.empty()) {
      RunLocalPlayerLua("p:LockControlsToPlayAnim(true)", "animation");
      if (!PlayAnimation(character, animation.c_str(), loop, localAnimationHandle))
        LogFormat("[client] playing animation {} crashed", animation);
      localAnimationPlaying = true;
      return;
    }
    StopAnimation(character);
    ReleaseHandle(localAnimationHandle);
    RunLocalPlayerLua("p:LockControlsToPlayAnim(false)", "animation");
    localAnimationPlaying = false;
  });
}

void GameDE::SetLocalWalkStyle(const std::string& style) {
  Post([this, style] { localWalkStyle = NewWalkStyle(style); });
}

void GameDE::SetRemoteWalkStyle(uint16_t player, const std::string& style) {
  Post([this, player, style] { remoteWalkStyles[player] = NewWalkStyle(style); });
}

}  // namespace qor::client
