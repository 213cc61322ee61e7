#pragma once
// What remote players do besides moving: animations (waiting until their characters can play them), fist fights
// and their moves, and shots. Logic thread only, like the records it acts on.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "client/game/remote/RemoteActionRules.h"
#include "client/game/remote/RemotePlayers.h"

namespace qor::client {

struct PendingAnimation {
  std::string animation;
  bool loops = false;
};

class RemoteActions {
 public:
  // The records and the character map are RemotePlayers'; mainLock guards the map.
  RemoteActions(IRemoteCharacterGame& game, std::mutex& mainLock, std::map<uint16_t, void*>& characters,
                std::map<uint16_t, RemotePlayer>& records, RemoteActionTimings timings = {});

  // What the server relays. An empty animation stops the running one (or drops the waiting one).
  void PlayAnimation(uint16_t id, const std::string& animation, bool loops, int64_t now);
  // The remote player picked a fist fight with the local player.
  void StartFight(uint16_t id, int64_t now);
  // target: a remote id, kLocalPlayerTarget or kNoTarget.
  void PlayMeleeAction(uint16_t attacker, uint8_t action, float value, uint32_t target, int64_t now);
  void PlayShot(uint16_t shooter, const Vec3& from, const Vec3& to);

  // Steering of a character on foot, in this order.
  void HoldWeapon(RemotePlayer& record, uint8_t weapon);
  bool MayStartPending(uint16_t id, const RemotePlayer& record, int64_t now) const;
  void StartPending(uint16_t id, RemotePlayer& record, const std::optional<PlayerStateData>& sample, int64_t now);
  // Watches the running animation; true when the character may be given movement commands in this tick.
  bool FollowAnimation(uint16_t id, RemotePlayer& record, const std::optional<PlayerStateData>& sample, int64_t now);

  // A new character for the record: its looping animation waits to be played again.
  void OnCharacterRemade(uint16_t id, RemotePlayer& record);
  // The record is replaced or removed.
  void Forget(uint16_t id);

 private:
  void* CharacterOf(uint16_t id);
  void Play(uint16_t id, RemotePlayer& record, const std::string& animation, bool loops, int64_t now);
  void EndAnimation(RemotePlayer& record);

  IRemoteCharacterGame& game_;
  std::mutex& lock_;
  std::map<uint16_t, void*>& characters_;
  std::map<uint16_t, RemotePlayer>& records_;
  RemoteActionTimings timings_;
  std::map<uint16_t, PendingAnimation> pending_;
};

}  // namespace qor::client
