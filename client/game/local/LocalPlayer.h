#pragma once
// The local player as the server steers him: his look, place, health, weapons, options, HUD, animation, walk
// and control styles, getting into and out of cars; and the tick steps that finish or keep up what those
// started. The operations check their arguments on the calling thread and post the work to the logic thread;
// the tick steps run on the logic thread once the world is ready. The game calls go through ILocalPlayerGame.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "client/game/GameTypes.h"
#include "client/game/local/LocalPlayerRules.h"

namespace qor::client {

// The game calls the local player needs; in the product each one is guarded.
class ILocalPlayerGame {
 public:
  virtual ~ILocalPlayerGame() = default;
  virtual int64_t Now() = 0;
  // The local character when it passes the identity check, null otherwise.
  virtual void* LocalCharacter() = 0;
  virtual bool RunLua(const std::string& chunk, std::string& error) = 0;
  // Runs the chunk while the game's character model path format reads `format`; the game's own text comes
  // back whatever the chunk did.
  virtual bool RunLuaWithModelPathFormat(const std::string& format, const std::string& chunk, std::string& error) = 0;
  virtual bool ReadEntityMatrix(void* entity, float matrix[12]) = 0;
  virtual bool SetPosition(void* character, const Vec3& position) = 0;
  virtual bool SetDirection(void* character, const Vec3& direction) = 0;

  // Health and life.
  virtual bool ReadDeadFlag(void* character, bool& dead) = 0;
  virtual bool WriteRawHealth(void* character, float raw) = 0;
  virtual bool WriteInvincible(void* character, bool on) = 0;
  virtual bool ClearProtection(void* character) = 0;
  // The game's virtual table of the damage message that kills, and the local player's game id.
  virtual uintptr_t KillMessageVtable() = 0;
  virtual uint32_t LocalPlayerGameId() = 0;
  // The game's damage function through its address, so that the damage detour sees the game's own call.
  virtual bool DamageCharacter(void* character, void* message) = 0;
  virtual bool ReviveCharacter(void* character, float raw) = 0;
  virtual bool ActivateCharacter(void* character) = 0;
  virtual bool DeactivateCharacter(void* character) = 0;
  // The (step, value) pairs of the game's state object; empty without one.
  virtual std::vector<std::pair<int32_t, int32_t>> GameStatePairs() = 0;
  virtual bool SetCharacterState(void* character, int state) = 0;
  // The detours' damage rule: whether the local player's health regenerates.
  virtual void SetRegenerates(bool on) = 0;

  // Weapons, animations and walk styles.
  virtual uint32_t SelectedWeapon(void* character) = 0;
  virtual bool SwitchWeapon(void* character) = 0;
  virtual bool PlayAnimation(void* character, const std::string& animation, bool loop, GameHandle& handle) = 0;
  virtual bool StopAnimation(void* character) = 0;
  // True also when the game cannot tell.
  virtual bool IsAnimationDone(void* character) = 0;
  virtual void ReleaseHandle(GameHandle& handle) = 0;
  // The game's id of the style it took (-1 refused), and the style index the character has now.
  virtual int32_t SetWalkStyle(void* character, const std::string& style) = 0;
  virtual int32_t GetWalkStyleIndex(void* character) = 0;

  // Movement: the character's movement-permission word, the world's limit and the keys the game has.
  virtual bool ReadMovementFlags(void* character, uint32_t& flags) = 0;
  virtual bool WriteMovementFlags(void* character, uint32_t flags) = 0;
  virtual bool MovementLimitOn() = 0;
  // Down while the game's window is in front and the overlay leaves the keys to the game.
  virtual bool GameKeyDown(int virtualKey) = 0;

  // Cars.
  // The game car the character sits in, null on foot or when it cannot be read.
  virtual void* CarOfCharacter(void* character) = 0;
  // True only when the character's car reads and is none.
  virtual bool ReadsOnFoot(void* character) = 0;
  virtual bool ClearCharacterActions(void* character) = 0;
  virtual bool CarCommand(void* character, void* car, int seat, bool enter, bool atOnce) = 0;
  virtual int32_t VehicleSeatCount(void* car) = 0;  // 0 when it cannot be read
  virtual bool IsSeatFree(void* car, int32_t seat) = 0;
  // The car the local player sits in as a passenger, for the seat detour; null when none.
  virtual void SetPassengerCar(void* car) = 0;

  // Beside the local player: the synced vehicles and the remote players.
  virtual void* CarOfVehicle(uint16_t vehicle) = 0;  // null when this client has none
  virtual std::vector<void*> SyncedCars() = 0;       // those that have a game car
  virtual void DropCopiesOfLocalLook() = 0;
  virtual void ApplyRemoteWalkStyles(std::map<uint16_t, WalkStyleState>& styles) = 0;
};

class LocalPlayer {
 public:
  using PostJob = std::function<void(std::function<void()>&&)>;

  // `post` hands a job to the logic thread; mainLock guards the control style.
  LocalPlayer(ILocalPlayerGame& game, PostJob post, std::mutex& mainLock);

  // The operations: any thread; checked here, done on the logic thread.
  void SetSkin(const std::string& model);
  void SetPosition(const Vec3& position, float heading);
  void SetHealth(float percent);
  void Kill();
  void Respawn(const Vec3& position, float heading, float health);
  void SetDamageRules(bool invincible, bool regenerates);
  void GiveWeapon(int32_t weapon, int32_t ammunition);
  void RemoveWeapon(int32_t weapon);
  void SetWeaponInHand(int32_t weapon);
  void SetOption(PlayerOption option, int32_t value);
  void SetScriptHudHidden(uint32_t hudMask);
  // Into the synced vehicle at the seat, or out of the car he sits in (kNoVehicle).
  void PutInVehicle(uint16_t vehicle, int32_t seat, bool animated);
  void PlayAnimation(const std::string& animation, bool loop);
  void SetWalkStyle(const std::string& style);
  void SetRemoteWalkStyle(uint16_t player, const std::string& style);
  void SetControlStyle(const std::string& style);

  // Logic thread.
  void ApplyControlStyle();
  void GetIntoCar(void* car, int seat, bool animated);
  // The controls stay locked until the character is in `car` (out of it when leaving) or the deadline passed.
  void AwaitCarChange(void* car, bool leaving, int64_t deadline);
  // Whether the local character is on its way into the car's seat.
  bool WalksInto(const void* car, int32_t seat) const {
    return car != nullptr && getInCar_ == car && !getInLeaving_ && getInSeat_ == seat;
  }

  // The tick steps, in the tick's order; the synced vehicles' and others fall between them.
  void ApplyInvincibility();
  void HoldWeapon();
  void EndAnimation();
  void ApplyWalkStyles(int64_t now);
  void ApplyMovementLimit(int64_t now);
  void GetInAsPassenger();
  void FinishGettingIn(int64_t now);
  void ApplyHud(bool force);

 private:
  void RunLocalPlayerLua(const std::string& code, const char* what);
  bool ChangeModel(const std::string& spec, std::string& error);
  void Move(const Vec3& position, float heading);
  void Revive(float raw);
  void ApplyOption(uint8_t option, int32_t value);
  bool IsAlive(void* character);
  // The server's latest put-in, tried until it is done or fails; a seat someone else holds is waited for.
  void TryPutIn();

  ILocalPlayerGame& game_;
  PostJob post_;
  std::mutex& mainLock_;

  // Logic thread, but for the atomics, which the server's operations set on their own thread.
  std::string skin_ = "VITPRA";
  WeaponHoldSlot weaponToHold_;
  bool animationPlaying_ = false;
  GameHandle animationHandle_;
  WalkStyleState walkStyle_;
  std::string controlStyle_ = "CS_NORMAL";  // main lock
  std::map<uint16_t, WalkStyleState> remoteWalkStyles_;
  int64_t lastWalkStylePass_ = 0;
  MovementLimitState movementLimit_;
  bool passengerKeyDown_ = false;
  std::atomic<uint32_t> serverHudMask_{0};
  std::atomic<uint32_t> scriptHudMask_{0};
  uint32_t appliedHudMask_ = 0;
  int64_t lastHudApply_ = 0;
  std::atomic<bool> invincible_{false};
  int64_t getInDeadline_ = 0;
  void* getInCar_ = nullptr;
  bool getInLeaving_ = false;
  int32_t getInSeat_ = -1;  // getting into getInCar_: the seat, -1 unknown
  bool frozen_ = false;
  struct PutIn {
    uint16_t vehicle = 0;
    int32_t seat = 0;
    bool animated = false;
    bool waitLogged = false;
  };
  std::optional<PutIn> putIn_;
};

}  // namespace qor::client
