#pragma once
// Entity natives: the server's calls stored per target and key, run again whenever the target's game entity
// is made anew, and one-shot calls that wait for the target's entity. What a target is, and the calls
// themselves, go through IEntityNativeWorld.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "client/game/ScriptValue.h"

namespace qor::client {

struct EntityCall {
  std::string function;
  std::vector<ScriptValue> args;
};

// The entity of a target and which creation of an entity it is (a new one may be made at a freed one's
// address).
struct TargetEntity {
  void* entity = nullptr;
  uint64_t made = 0;
};

class IEntityNativeWorld {
 public:
  virtual ~IEntityNativeWorld() = default;
  // The local character while it is in the world, null otherwise; and the game's number of it, 0 when unknown.
  virtual void* LocalCharacter() = 0;
  virtual uint32_t LocalCharacterGameId() = 0;
  // None without a record; the entity is null until the player has a named character.
  virtual std::optional<TargetEntity> RemoteCharacter(uint16_t player) = 0;
  // None without a record; the entity is null until the vehicle has a car.
  virtual std::optional<TargetEntity> SyncedCar(uint16_t vehicle) = 0;
  // The native call itself: reply gets (true, JSON array) or (false, error text) once.
  virtual void CallNative(const std::string& target, const std::string& function, const std::vector<ScriptValue>& args,
                          std::function<void(bool, std::string)> reply) = 0;
};

class EntityNatives {
 public:
  explicit EntityNatives(IEntityNativeWorld& world, int64_t passEveryNs = 200'000'000);
  EntityNatives(const EntityNatives&) = delete;
  EntityNatives& operator=(const EntityNatives&) = delete;

  // Logic thread, all of it.
  // A keyed call replaces the key's call (an empty function removes it) and runs now when the target's entity
  // had its calls already; an unkeyed one runs now then, or waits for the entity. A target that can never name an
  // entity (a global object, unknown text) keeps nothing: its calls could never run.
  void Set(const std::string& target, const std::string& key, const EntityCall& call);
  // Tick applier, at most once per pass interval: sets of targets that are gone go, and each target whose
  // entity is new has its keyed calls run on it; waiting calls run once their entity is there.
  void Reapply(int64_t now);
  // The target's keyed calls run again on its entity, as on a new one (a car that changed hands).
  void ForgetEntity(const std::string& target);
  // The game entity of "player", "ped:{id}" or "vehicle:{id}"; null when it has none.
  void* Resolve(const std::string& target);
  // Which creation of an entity the target's entity is; 0 without one.
  uint64_t CreationOf(const std::string& target);
  // How many targets hold calls.
  size_t targetCount() const { return sets_.size(); }

  // Targets without an entity named in the log, once each, up to this many in a run.
  static constexpr size_t kLoggedNoEntityTargets = 64;

 private:
  struct Calls {
    std::map<std::string, EntityCall> byKey;
    std::vector<EntityCall> pending;
    uint64_t appliedTo = 0;  // none
  };
  void Run(const std::string& target, const EntityCall& call);

  IEntityNativeWorld& world_;
  int64_t passEveryNs_;
  std::map<std::string, Calls> sets_;
  std::set<std::string> loggedNoEntityTargets_;
  int64_t lastPass_ = 0;
};

}  // namespace qor::client
