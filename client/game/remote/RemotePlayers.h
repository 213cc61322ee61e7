#pragma once
// Remote players as game characters: the records of the streamed ids, the characters made, dressed and
// re-made for them, and the steering towards their states 100 ms in the past. The game calls go through
// IRemoteCharacterGame, so the rules run against any world.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "client/game/GameTypes.h"
#include "client/game/local/LocalPlayerRules.h"
#include "client/game/remote/CharacterModels.h"
#include "client/game/remote/SnapshotBuffer.h"

namespace qor::client {

// What one creation attempt has to say: its step lines, and the line of the step that failed.
struct SpawnTrace {
  std::vector<std::string> lines;
  std::string failure;  // empty when the character was made
};

// The game calls that remote characters need; in the product each one is guarded.
class IRemoteCharacterGame : public IModelRequests {
 public:
  virtual void* NewMoveCommand() = 0;
  virtual void* NewStandCommand() = 0;
  virtual void ReleaseGameObject(void* object) = 0;
  // One character wearing the loaded model at the place; null when any step failed. Logs nothing itself: the
  // caller decides which attempts are worth a line.
  virtual void* CreateRemoteHuman(const PlayerStateData& at, void* model, SpawnTrace& trace) = 0;
  virtual bool SetEntityName(void* character, const std::string& name) = 0;
  // Deactivates and destroys the character.
  virtual void RemoveCharacter(void* character) = 0;
  virtual bool ReadEntityMatrix(void* entity, float matrix[12]) = 0;
  // The local character when it passes the identity check, and the model it wears.
  virtual void* LocalCharacter() = 0;
  virtual void* LocalCharacterModel() = 0;
  virtual void ReleaseHandle(GameHandle& handle) = 0;

  virtual bool ActivateCharacter(void* character) = 0;
  virtual bool DeactivateCharacter(void* character) = 0;
  // The game car of a synced vehicle, null when this client has none; and which of the cars made for synced
  // vehicles it is (a car made again under the id, even at the same address, is another), 0 without one.
  virtual void* CarOfVehicle(uint16_t vehicle) = 0;
  virtual uint32_t CarMadeOf(uint16_t vehicle) = 0;
  // Whether the car is a synced vehicle's car now.
  virtual bool IsSyncedCar(void* car) = 0;
  // The character in the car's seat or on its way to it (the local one), null when it is empty or the car has no
  // such seat.
  virtual void* SeatHolder(void* car, uint8_t seat) = 0;
  // Tells the character to get into (at the seat) or out of the car, walking or at once.
  virtual bool CarCommand(void* character, void* car, uint8_t seat, bool enter, bool atOnce) = 0;
  // The game car the character really sits in, null when on foot.
  virtual void* CarOfCharacter(void* character) = 0;

  virtual bool IsCharacterBusy(void* character) = 0;
  virtual bool SetPosition(void* character, const Vec3& position) = 0;
  virtual bool SetDirection(void* character, const Vec3& direction) = 0;
  virtual bool SetAimTarget(void* character, bool on, const Vec3& point) = 0;
  virtual bool ClearCharacterActions(void* character) = 0;
  virtual bool GiveCharacterCommand(void* character, int kind, void* command) = 0;
  virtual bool IsCommandActive(void* command) = 0;
  virtual void SetMoveCommandTarget(void* command, float dx, float dy, uint8_t speed) = 0;
  virtual void SetMoveCommandTargetAndAim(void* command, float dx, float dy, float fx, float fy, uint8_t speed) = 0;
  virtual void SetStandCommandDirection(void* command, const Vec3& facing) = 0;

  // Walk styles: the game's id of the style it took (-1 refused), and the style index the character has now.
  virtual int32_t SetWalkStyle(void* character, const std::string& style) = 0;
  virtual int32_t GetWalkStyleIndex(void* character) = 0;
  // Remote actions: animations, weapons, fist fights and shots.
  virtual bool PlayAnimation(void* character, const std::string& animation, bool loops, GameHandle& handle) = 0;
  virtual bool StopAnimation(void* character) = 0;
  // True also when the game cannot tell.
  virtual bool IsAnimationDone(void* character) = 0;
  // Puts the weapon with ammunition into the inventory of the character of that game name, unless it has it.
  virtual bool GiveWeapon(const std::string& entityName, uint8_t weapon, std::string& error) = 0;
  // True when the game then shows the weapon in the character's hand.
  virtual bool SelectWeaponInHand(void* character, uint8_t weapon) = 0;
  virtual uint32_t LocalPlayerGameId() = 0;        // 0 without a local player
  virtual uint32_t GameIdOf(void* character) = 0;  // 0 when it cannot be read
  virtual bool StartFistFight(void* character, uint32_t targetGameId) = 0;
  // The game's detours must know these two as replayed ones: a move of the character's own would be blocked,
  // and either would be reported as the local player's.
  virtual bool PlayFistFightMove(void* character, uint8_t action, float value) = 0;
  virtual bool FireWeapon(void* character, const Vec3& from, const Vec3& to) = 0;
};

struct RemotePlayer {
  void* character = nullptr;
  int32_t made = 0;  // which of the characters made this one is (the number of its "qor_ped_{}" name)
  void* moveCommand = nullptr;
  void* standCommand = nullptr;
  uint8_t lastCommandWasMove = 0;
  uint8_t commandGiven = 0;
  int64_t spawnTime = 0;
  int64_t animationBlockedUntil = 0;
  int64_t animationStart = 0;
  std::string name;
  std::string wornModel;
  std::string wantedModel;
  uint8_t retryArmed = 0;
  int64_t retryAt = 0;
  int64_t lentUntil = 0;
  Vec3 aimPoint;
  uint8_t aiming = 0;
  uint8_t aimApplied = 0;
  int64_t movePausedUntil = 0;
  int64_t selectionPausedUntil = 0;
  uint8_t inVehicle = 0;
  uint16_t vehicle = 0xFFFF;
  uint8_t seat = 0;
  // While in a vehicle: the character is hidden because its car is not here; the car (by CarMadeOf) it was last
  // told to get into, 0 none; and an entry the state asked for that is not commanded yet (kEntry...).
  uint8_t hidden = 0;
  uint32_t seatedCar = 0;
  uint8_t entry = 0;
  std::string lastSeatNote;
  std::string entityName;
  std::string animationName;
  int64_t vehicleEntryTime = 0;
  uint8_t weaponInHand = 0;
  uint8_t animationLoops = 0;
  GameHandle animationHandle;
  // A character the game refused waits: refusals in a row, since when and until when, and what was last logged
  // for it about its creation and about its look (a repeating failure is logged once).
  int32_t createRefusals = 0;
  int64_t waitingSince = 0;
  int64_t createRetryAt = 0;
  std::string lastNote;
  std::string lastLookNote;
};

struct RemotePlayerTimings {
  int64_t retryNs = 20'000'000'000;            // a fallback wearer asks for its own model again
  int64_t retryAfterLendNs = 2'000'000'000;    // ...or this soon after another character gave its slot up
  int64_t seatCheckNs = 3'000'000'000;         // after a car command, whether the character sits where it should
  int64_t createRetryFirstNs = 1'000'000'000;  // a refused character waits this long, doubling per refusal...
  int64_t createRetryMostNs = 30'000'000'000;  // ...up to this
  int32_t createsPerTick = 8;                  // creation attempts per tick at most
};

class RemoteActions;

class RemotePlayers {
 public:
  // mainLock guards the snapshot buffers and `characters`, which the render thread and detours read.
  RemotePlayers(IRemoteCharacterGame& game, std::mutex& mainLock, std::map<uint16_t, void*>& characters,
                RemotePlayerTimings timings = {}, ModelSlotTimings modelTimings = {});
  ~RemotePlayers();
  RemotePlayers(const RemotePlayers&) = delete;
  RemotePlayers& operator=(const RemotePlayers&) = delete;

  // Render thread; each takes the main lock for its access only.
  void PushState(uint16_t id, const PlayerStateData& state, int64_t now);
  // Drops the id's buffer and character entry (a despawn).
  void Forget(uint16_t id);
  std::optional<PlayerStateData> Sample(uint16_t id, int64_t now);
  std::optional<Vec3> PositionOf(uint16_t id);
  // 0xFFFF when the entity is no remote character.
  uint16_t IdOf(void* entity);
  // Every character a record still holds, also one whose id was forgotten and whose removal has not run yet.
  void AddHeldCharacters(std::set<void*>& into);

  // Logic thread.
  void OnSpawn(uint16_t id, const std::string& name, const std::string& skin);
  void OnRemove(uint16_t id);
  void SetWantedModel(uint16_t id, const std::string& model);
  // The spawn in the skin the server last gave the player, and a skin it gives; a skin outlives a despawn.
  void OnSpawnInGivenSkin(uint16_t id, const std::string& name);
  void OnSkinGiven(uint16_t id, const std::string& model);
  // A fist fight: the character gets no movement commands until then.
  void PauseMovement(uint16_t id, int64_t until);
  // The tick step that makes and re-makes the characters.
  void UpdateCharacters(int64_t now);
  // Movement of every character on foot towards its sample.
  void Steer(int64_t now);
  void GiveMovementCommands(RemotePlayer& record, const PlayerStateData& sample);
  bool HandOverCharacterSlot(uint16_t id, int64_t now);
  // The walk-style pass over the remote players: each entry goes to its player's character; an entry of a
  // player without a record is kept for its return, unless it only says "default".
  void ApplyWalkStyles(std::map<uint16_t, WalkStyleState>& styles);
  // Characters that wear a copy of the local look go, so that they are made again in the new one.
  void DropCopiesOfLocalLook();
  // Whether a character was told into the car's seat, sitting there or not yet.
  bool ClaimsSeat(void* car, int32_t seat);

  const std::map<uint16_t, RemotePlayer>& records() const { return records_; }
  std::map<uint16_t, RemotePlayer>& records() { return records_; }
  CharacterModels& models() { return models_; }
  // Animations, fights and shots of the records (logic thread).
  RemoteActions& actions() { return *actions_; }
  int32_t charactersMade() const { return pedCount_; }
  bool freeze = false;  // debug: characters get no movement commands

 private:
  void Publish(uint16_t id, void* character);
  void Unpublish(uint16_t id, void* character);
  void RemoveCharacter(uint16_t id, void* character);
  void EnterSeat(RemotePlayer& record, int64_t now);
  void* SeatClaimant(const RemotePlayer& record, uint32_t made) const;
  void LeaveSeat(RemotePlayer& record, const std::optional<PlayerStateData>& sample, int64_t now, bool atOnce);
  void RemoveRecord(RemotePlayer& record, uint16_t id);
  void UpdateOne(uint16_t id, RemotePlayer& record, int64_t now, int32_t& attempts);
  void WakeWaiting(int64_t now);
  static void NoteOnce(std::string& last, const std::string& line);
  float DistanceTo(const Vec3& local, void* character);
  void FollowVehicle(RemotePlayer& record, const std::optional<PlayerStateData>& sample, int64_t now);
  void CheckSeat(RemotePlayer& record, int64_t now);

  IRemoteCharacterGame& game_;
  std::mutex& lock_;
  std::map<uint16_t, void*>& characters_;
  std::map<uint16_t, SnapshotBuffer> snapshots_;
  std::set<void*> held_;                        // main lock
  std::map<uint16_t, std::string> givenSkins_;  // main lock
  std::map<uint16_t, RemotePlayer> records_;
  RemotePlayerTimings timings_;
  CharacterModels models_;
  int32_t pedCount_ = 0;
  int32_t placesFreed_ = 0;  // characters removed since the last tick: as many waiting ones may try at once
  std::unique_ptr<RemoteActions> actions_;
};

}  // namespace qor::client
