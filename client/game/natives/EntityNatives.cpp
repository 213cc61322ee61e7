#include "client/game/natives/EntityNatives.h"

#include "client/game/natives/NativeCallText.h"
#include "shared/Log.h"

namespace qor::client {

EntityNatives::EntityNatives(IEntityNativeWorld& world, int64_t passEveryNs)
    : world_(world), passEveryNs_(passEveryNs) {}

void EntityNatives::Set(const std::string& target, const std::string& key, const EntityCall& call) {
  const NativeTargetKind kind = ParseNativeTarget(target).kind;
  if (kind != NativeTargetKind::Player && kind != NativeTargetKind::Ped && kind != NativeTargetKind::Vehicle) {
    // A server that sends such calls at every join would otherwise grow the set for the life of the process.
    if (loggedNoEntityTargets_.size() < kLoggedNoEntityTargets && loggedNoEntityTargets_.insert(target).second) {
      LogFormat("[client] entity natives on {} are dropped: that target names no entity", target);
    }
    return;
  }
  Calls& set = sets_[target];
  if (!key.empty()) {
    if (call.function.empty()) {
      set.byKey.erase(key);
      return;
    }
    set.byKey[key] = call;
  }
  const uint64_t made = CreationOf(target);
  if (made != 0 && made == set.appliedTo) {
    Run(target, call);
  } else if (key.empty()) {
    set.pending.push_back(call);
  }
}

void EntityNatives::Run(const std::string& target, const EntityCall& call) {
  world_.CallNative(target, call.function, call.args,
                    [target, function = call.function](bool ok, const std::string& text) {
                      if (!ok) LogFormat("[client] native {} on {}: {}", function, target, text);
                    });
}

void EntityNatives::Reapply(int64_t now) {
  if (now - lastPass_ < passEveryNs_) return;
  lastPass_ = now;
  for (auto it = sets_.begin(); it != sets_.end();) {
    const std::string& target = it->first;
    Calls& set = it->second;
    const NativeTarget parsed = ParseNativeTarget(target);
    const auto id = static_cast<uint16_t>(parsed.id);
    if ((parsed.kind == NativeTargetKind::Vehicle && !world_.SyncedCar(id)) ||
        (parsed.kind == NativeTargetKind::Ped && !world_.RemoteCharacter(id))) {
      it = sets_.erase(it);
      continue;
    }
    if (const uint64_t made = CreationOf(target); made != 0) {
      if (made != set.appliedTo) {
        set.appliedTo = made;
        for (const auto& [key, call] : set.byKey) Run(target, call);
      }
      for (const EntityCall& call : set.pending) Run(target, call);
      set.pending.clear();
    }
    ++it;
  }
}

void EntityNatives::ForgetEntity(const std::string& target) {
  const auto found = sets_.find(target);
  if (found != sets_.end()) found->second.appliedTo = 0;
}

uint64_t EntityNatives::CreationOf(const std::string& target) {
  void* entity = Resolve(target);
  if (entity == nullptr) return 0;
  const NativeTarget parsed = ParseNativeTarget(target);
  switch (parsed.kind) {
    case NativeTargetKind::Player: {
      // The game numbers the entities it makes; the local character is the game's own.
      const uint32_t id = world_.LocalCharacterGameId();
      return id != 0 ? id : reinterpret_cast<uintptr_t>(entity);
    }
    case NativeTargetKind::Ped:
      return world_.RemoteCharacter(static_cast<uint16_t>(parsed.id)).value_or(TargetEntity{}).made;
    case NativeTargetKind::Vehicle:
      return world_.SyncedCar(static_cast<uint16_t>(parsed.id)).value_or(TargetEntity{}).made;
    default:
      return 0;
  }
}

void* EntityNatives::Resolve(const std::string& target) {
  const NativeTarget parsed = ParseNativeTarget(target);
  switch (parsed.kind) {
    case NativeTargetKind::Player:
      return world_.LocalCharacter();
    case NativeTargetKind::Ped:
      return world_.RemoteCharacter(static_cast<uint16_t>(parsed.id)).value_or(TargetEntity{}).entity;
    case NativeTargetKind::Vehicle:
      return world_.SyncedCar(static_cast<uint16_t>(parsed.id)).value_or(TargetEntity{}).entity;
    default:
      return nullptr;
  }
}

}  // namespace qor::client
