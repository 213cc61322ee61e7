#include "client/game/local/LocalPlayer.h"

#include <algorithm>
#include <cmath>

#include "client/game/BridgeState.h"
#include "client/game/engine/ModelNameRule.h"
#include "client/game/remote/CharacterModels.h"
#include "client/game/world/WorldRules.h"
#include "shared/Log.h"

namespace qor::client {
namespace {

constexpr uint16_t kNoVehicle = 0xFFFF;
constexpr int64_t kGetInWalkNs = 2 * kNanosecondsPerSecond;
constexpr int64_t kGetInAnimatedExtraNs = 8 * kNanosecondsPerSecond;
constexpr int64_t kGetOutAnimatedNs = 6 * kNanosecondsPerSecond;
constexpr int64_t kGetOutAtOnceNs = 2 * kNanosecondsPerSecond;
constexpr int64_t kWalkStylePassNs = 250'000'000;
constexpr float kPassengerReach = 4.0f;
constexpr int kShiftKey = 0x10;
constexpr int kPassengerKey = 0x47;  // G
constexpr int32_t kDeathStateStep = 122;

// A value from the server that is not finite would go into game memory unchanged.
bool RefuseNonFinite(bool finite, const char* what) {
  if (!finite) LogFormat("[client] {}: not a finite number, ignored", what);
  return !finite;
}

std::optional<Vec3> PositionOf(ILocalPlayerGame& game, void* entity) {
  float m[12];
  if (entity == nullptr || !game.ReadEntityMatrix(entity, m)) return std::nullopt;
  return Vec3{m[3], m[7], m[11]};
}

}  // namespace

LocalPlayer::LocalPlayer(ILocalPlayerGame& game, PostJob post, std::mutex& mainLock)
    : game_(game), post_(std::move(post)), mainLock_(mainLock) {}

// Alive only when the dead flag reads and is clear; a failed read counts as not alive.
bool LocalPlayer::IsAlive(void* character) {
  bool dead = true;
  return game_.ReadDeadFlag(character, dead) && !dead;
}

void LocalPlayer::RunLocalPlayerLua(const std::string& code, const char* what) {
  std::string error;
  if (!game_.RunLua(LocalPlayerChunk(code), error)) LogFormat("[client] {}: {}", what, error);
}

void LocalPlayer::Move(const Vec3& position, float heading) {
  void* character = game_.LocalCharacter();
  if (character == nullptr) {
    Log("[client] can't move the player: not in the world");
    return;
  }
  game_.SetPosition(character, position);
  game_.SetDirection(character, HeadingDirection(heading));
  LogFormat("[client] moved to ({:.1f}, {:.1f}, {:.1f})", position.x, position.y, position.z);
}

void LocalPlayer::SetSkin(const std::string& model) {
  const std::string name = model.empty() ? std::string(kDefaultLook) : model;
  if (!IsModelName(name)) {
    LogFormat("[client] skin '{}': not a model name", model);
    return;
  }
  post_([this, name] {
    skin_ = name;
    game_.DropCopiesOfLocalLook();
    std::string error;
    if (ChangeModel(name, error)) {
      LogFormat("[client] skin {}", name);
    } else {
      LogFormat("[client] could not change the skin to {}: {}", name, error);
    }
  });
}

bool LocalPlayer::ChangeModel(const std::string& spec, std::string& error) {
  const ModelSpec model = SplitModelSpec(spec);
  const std::string chunk = ChangePlayerModelChunk(model.name);
  if (model.folder == "player") return game_.RunLua(chunk, error);
  const std::string format = ModelPathFormat(model.folder);
  if (format.empty()) {
    error = "folder name too long: " + model.folder;
    return false;
  }
  return game_.RunLuaWithModelPathFormat(format, chunk, error);
}

void LocalPlayer::SetPosition(const Vec3& position, float heading) {
  if (RefuseNonFinite(IsFinite(position) && std::isfinite(heading), "position")) return;
  post_([this, position, heading] { Move(position, heading); });
}

void LocalPlayer::SetHealth(float percent) {
  if (RefuseNonFinite(std::isfinite(percent), "health")) return;
  post_([this, percent] {
    void* character = game_.LocalCharacter();
    if (character == nullptr || !IsAlive(character)) return;
    game_.WriteRawHealth(character, std::max(1.0f, PercentToRaw(percent)));
  });
}

void LocalPlayer::Kill() {
  post_([this] {
    // A put-in still waiting for its seat was meant for the living player.
    putIn_.reset();
    void* character = game_.LocalCharacter();
    if (character == nullptr || !IsAlive(character)) return;
    game_.ClearProtection(character);
    float m[12];
    Vec3 at;
    if (game_.ReadEntityMatrix(character, m)) at = {m[3], m[7], m[11]};
    std::array<uint8_t, kKillMessageBytes> message =
        BuildKillMessage(game_.KillMessageVtable(), game_.LocalPlayerGameId(), at);
    // Through the game's address, so the damage detour sees it as the game's own call and records the death.
    game_.DamageCharacter(character, message.data());
    Log("[client] killed by the server");
  });
}

void LocalPlayer::Respawn(const Vec3& position, float heading, float health) {
  // A place that is no number costs only the move: the player still comes back to life.
  const bool moves = !RefuseNonFinite(IsFinite(position) && std::isfinite(heading), "position");
  if (RefuseNonFinite(std::isfinite(health), "health")) return;
  // One job, so that no drain sees him revived where he died.
  post_([this, position, heading, health, moves] {
    // Nor does a put-in that waits for its seat outlive a respawn.
    putIn_.reset();
    void* character = game_.LocalCharacter();
    bool dead = false;
    if (character != nullptr && game_.ReadDeadFlag(character, dead)) {
      const float raw = PercentToRaw(health);
      if (dead) {
        Revive(raw);
        Log("[client] respawned");
      } else {
        game_.WriteRawHealth(character, std::max(1.0f, raw));
      }
    }
    if (moves) Move(position, heading);
  });
}

void LocalPlayer::Revive(float raw) {
  void* character = game_.LocalCharacter();
  if (character == nullptr) return;
  const bool revived = game_.ReviveCharacter(character, raw);
  game_.DropCopiesOfLocalLook();
  std::string error = "the engine call crashed";
  bool ok = revived && game_.RunLua("game.game:GetActivePlayer():SetPhysState(0)", error);
  if (ok) ok = ChangeModel(skin_.empty() ? std::string(kDefaultLook) : skin_, error);
  if (!ok) {
    LogFormat("[client] reviving failed: {}", error);
    return;
  }
  if (!game_.DeactivateCharacter(character) || !game_.ActivateCharacter(character))
    Log("[client] reviving: re-activating the character crashed");
  game_.WriteRawHealth(character, raw);
  ApplyControlStyle();
}

void LocalPlayer::SetDamageRules(bool invincible, bool regenerates) {
  invincible_ = invincible;
  game_.SetRegenerates(regenerates);
  LogFormat("[client] damage rules: {}, health {}", invincible ? "invincible" : "vulnerable",
            regenerates ? "regenerates" : "doesn't regenerate");
}

void LocalPlayer::GiveWeapon(int32_t weapon, int32_t ammunition) {
  post_([this, weapon, ammunition] { RunLocalPlayerLua(GiveWeaponChunk(weapon, ammunition), "giving a weapon"); });
}

void LocalPlayer::RemoveWeapon(int32_t weapon) {
  post_([this, weapon] {
    RunLocalPlayerLua(RemoveWeaponChunk(weapon), weapon == 255 ? "removing weapons" : "removing a weapon");
  });
}

void LocalPlayer::SetWeaponInHand(int32_t weapon) { weaponToHold_.Request(weapon); }

void LocalPlayer::SetOption(PlayerOption option, int32_t value) {
  if (option == PlayerOption::HiddenHudMask) {
    serverHudMask_ = static_cast<uint32_t>(value);
    post_([this] { ApplyHud(true); });
    return;
  }
  post_([this, option, value] { ApplyOption(static_cast<uint8_t>(option), value); });
}

void LocalPlayer::ApplyOption(uint8_t option, int32_t value) {
  const std::optional<OptionChunk> chunk = OptionChunkFor(option, value);
  if (!chunk) return;
  if (option == static_cast<uint8_t>(PlayerOption::Freeze)) frozen_ = value != 0;
  RunLocalPlayerLua(chunk->code, chunk->what);
}

void LocalPlayer::SetScriptHudHidden(uint32_t hudMask) {
  scriptHudMask_ = hudMask;
  post_([this] { ApplyHud(true); });
}

void LocalPlayer::ApplyHud(bool force) {
  const uint32_t hidden = serverHudMask_.load() | scriptHudMask_.load();
  const int64_t now = game_.Now();
  if (!HudApplyDue(force, hidden, appliedHudMask_, now, lastHudApply_)) return;
  lastHudApply_ = now;
  const std::string chunk = HudChunk(hidden, appliedHudMask_);
  appliedHudMask_ = hidden;
  if (chunk.empty()) return;
  std::string error;
  if (!game_.RunLua(chunk, error)) LogFormat("[client] HUD: {}", error);
}

void LocalPlayer::PutInVehicle(uint16_t vehicle, int32_t seat, bool animated) {
  post_([this, vehicle, seat, animated] {
    // A newer put-in replaces one that still waits for its seat.
    putIn_.reset();
    if (vehicle != kNoVehicle) {
      putIn_ = PutIn{vehicle, seat, animated, false};
      TryPutIn();
      return;
    }
    void* character = game_.LocalCharacter();
    if (character == nullptr) return;
    void* current = game_.CarOfCharacter(character);
    if (current == nullptr) return;
    RunLocalPlayerLua("p:LockControls(true)", "getting out");
    if (!game_.CarCommand(character, current, 0, false, !animated)) Log("[client] getting out failed");
    AwaitCarChange(current, true, game_.Now() + (animated ? kGetOutAnimatedNs : kGetOutAtOnceNs));
  });
}

void LocalPlayer::TryPutIn() {
  void* character = game_.LocalCharacter();
  if (character == nullptr) {
    putIn_.reset();
    return;
  }
  const PutIn put = *putIn_;
  void* car = game_.CarOfVehicle(put.vehicle);
  if (car == nullptr) {
    LogFormat("[client] can't get into vehicle {}: not here", put.vehicle);
    putIn_.reset();
    return;
  }
  if (car == game_.CarOfCharacter(character)) {
    putIn_.reset();
    return;
  }
  // The seat comes from the server; the game is never asked for one the car does not have.
  const int32_t seats = game_.VehicleSeatCount(car);
  if (put.seat < 0 || (seats > 0 && put.seat >= seats)) {
    LogFormat("[client] can't get into vehicle {}: it has no seat {}", put.vehicle, put.seat);
    putIn_.reset();
    return;
  }
  // Two characters in one seat: the game keeps one of them there and the other's car names a seat that is not
  // his.
  if (!game_.IsSeatFree(car, put.seat)) {
    if (!put.waitLogged)
      LogFormat("[client] seat {} of vehicle {} is taken: we get in once it is free", put.seat, put.vehicle);
    putIn_->waitLogged = true;
    return;
  }
  putIn_.reset();
  LogFormat("[client] the server puts us in vehicle {} (seat {}{})", put.vehicle, put.seat,
            put.animated ? "" : ", at once");
  GetIntoCar(car, put.seat, put.animated);
}

void LocalPlayer::GetIntoCar(void* car, int seat, bool animated) {
  void* character = game_.LocalCharacter();
  if (character == nullptr || car == nullptr) return;
  game_.ClearCharacterActions(character);
  game_.SetPassengerCar(seat != 0 ? car : nullptr);
  RunLocalPlayerLua("p:LockControls(true)", "getting in");
  if (!game_.CarCommand(character, car, seat, true, !animated)) Log("[client] getting into the car failed");
  AwaitCarChange(car, false, game_.Now() + kGetInWalkNs + (animated ? kGetInAnimatedExtraNs : 0));
  getInSeat_ = seat;
}

void LocalPlayer::AwaitCarChange(void* car, bool leaving, int64_t deadline) {
  getInCar_ = car;
  getInLeaving_ = leaving;
  getInSeat_ = -1;
  getInDeadline_ = deadline;
}

void LocalPlayer::PlayAnimation(const std::string& animation, bool loop) {
  post_([this, animation, loop] {
    void* character = game_.LocalCharacter();
    if (character == nullptr) return;
    if (!animation.empty()) {
      RunLocalPlayerLua("p:LockControlsToPlayAnim(true)", "animation");
      if (!game_.PlayAnimation(character, animation, loop, animationHandle_))
        LogFormat("[client] playing animation {} crashed", animation);
      animationPlaying_ = true;
      return;
    }
    game_.StopAnimation(character);
    game_.ReleaseHandle(animationHandle_);
    RunLocalPlayerLua("p:LockControlsToPlayAnim(false)", "animation");
    animationPlaying_ = false;
  });
}

void LocalPlayer::SetWalkStyle(const std::string& style) {
  post_([this, style] { walkStyle_ = NewWalkStyle(style); });
}

void LocalPlayer::SetRemoteWalkStyle(uint16_t player, const std::string& style) {
  post_([this, player, style] { remoteWalkStyles_[player] = NewWalkStyle(style); });
}

void LocalPlayer::SetControlStyle(const std::string& style) {
  // Only a plain name may reach the control-style chunk's source.
  if (!IsStyleName(style)) {
    LogFormat("[client] control style '{}': not a style name", style);
    return;
  }
  const std::string name = style.empty() ? "CS_NORMAL" : style;
  post_([this, name] {
    {
      std::lock_guard lock(mainLock_);
      controlStyle_ = name;
    }
    ApplyControlStyle();
  });
}

void LocalPlayer::ApplyControlStyle() {
  std::string style;
  {
    std::lock_guard lock(mainLock_);
    style = controlStyle_;
  }
  std::string error;
  if (!game_.RunLua(ControlStyleChunk(style), error)) LogFormat("[client] control style {}: {}", style, error);
}

void LocalPlayer::ApplyInvincibility() {
  void* character = game_.LocalCharacter();
  if (character == nullptr) return;
  bool dead = false;
  game_.ReadDeadFlag(character, dead);
  if (!dead) {
    game_.WriteInvincible(character, invincible_.load());
    return;
  }
  // The game's death sequence is held at its last step until the server respawns us.
  const std::vector<std::pair<int32_t, int32_t>> pairs = game_.GameStatePairs();
  if (!pairs.empty() && pairs.back().first == kDeathStateStep) game_.SetCharacterState(character, 1);
}

void LocalPlayer::HoldWeapon() {
  void* character = game_.LocalCharacter();
  if (character == nullptr || weaponToHold_.Peek().weapon == 0) return;
  int32_t weapon = 0;
  switch (weaponToHold_.Step(game_.SelectedWeapon(character), weapon)) {
    case HoldAction::Switch:
      game_.SwitchWeapon(character);
      return;
    case HoldAction::GiveUp:
      LogFormat("[client] can't take weapon {} in hand (not in the inventory?)", weapon);
      return;
    case HoldAction::Nothing:
    case HoldAction::Done:
      return;
  }
}

void LocalPlayer::EndAnimation() {
  void* character = game_.LocalCharacter();
  if (character == nullptr || !animationPlaying_ || !game_.IsAnimationDone(character)) return;
  game_.ReleaseHandle(animationHandle_);
  RunLocalPlayerLua("p:LockControlsToPlayAnim(false)", "animation");
  animationPlaying_ = false;
}

void LocalPlayer::ApplyWalkStyles(int64_t now) {
  if (now - lastWalkStylePass_ < kWalkStylePassNs) return;
  lastWalkStylePass_ = now;
  void* character = game_.LocalCharacter();
  ApplyWalkStyleWith(
      walkStyle_, character, [&](const std::string& style) { return game_.SetWalkStyle(character, style); },
      [&] { return game_.GetWalkStyleIndex(character); });
  game_.ApplyRemoteWalkStyles(remoteWalkStyles_);
}

void LocalPlayer::ApplyMovementLimit(int64_t now) {
  void* character = game_.LocalCharacter();
  uint32_t current = 0;
  if (character == nullptr || !game_.ReadMovementFlags(character, current)) return;
  const bool onFoot = game_.CarOfCharacter(character) == nullptr;
  const std::optional<uint32_t> flags =
      StepMovementLimit(movementLimit_, current, game_.GameKeyDown(kShiftKey), onFoot, game_.MovementLimitOn(), now);
  if (flags) game_.WriteMovementFlags(character, *flags);
}

void LocalPlayer::GetInAsPassenger() {
  const bool down = game_.GameKeyDown(kPassengerKey);
  const bool pressed = down && !passengerKeyDown_;
  passengerKeyDown_ = down;
  if (!pressed) return;
  void* character = game_.LocalCharacter();
  if (character == nullptr || !game_.ReadsOnFoot(character)) return;
  const std::optional<Vec3> here = PositionOf(game_, character);
  if (!here) return;
  const std::vector<void*> cars = game_.SyncedCars();
  std::vector<std::optional<Vec3>> places;
  for (void* car : cars) places.push_back(PositionOf(game_, car));
  const std::optional<size_t> nearest = NearestWithin(places, *here, kPassengerReach);
  if (!nearest) return;
  void* car = cars[*nearest];
  const std::optional<int32_t> seat =
      FirstFreeSeat(game_.VehicleSeatCount(car), [&](int32_t index) { return game_.IsSeatFree(car, index); });
  if (!seat) return;
  LogFormat("[client] getting in as a passenger (seat {})", *seat);
  GetIntoCar(car, *seat, true);
}

void LocalPlayer::FinishGettingIn(int64_t now) {
  if (putIn_) TryPutIn();
  void* character = game_.LocalCharacter();
  void* carNow = character != nullptr ? game_.CarOfCharacter(character) : nullptr;
  if (getInCar_ != nullptr) {
    const bool done = getInLeaving_ ? carNow == nullptr : carNow == getInCar_;
    if (!done && now < getInDeadline_) return;
    getInCar_ = nullptr;
    getInLeaving_ = false;
    getInSeat_ = -1;
    // A frozen player stays locked after the move.
    if (!frozen_) RunLocalPlayerLua("p:LockControls(false)", "getting in");
  }
  if (carNow == nullptr) game_.SetPassengerCar(nullptr);
}

}  // namespace qor::client
