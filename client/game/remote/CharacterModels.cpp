#include "client/game/remote/CharacterModels.h"

#include "shared/AsciiText.h"
#include "shared/Log.h"

namespace qor::client {
namespace {

uintptr_t Address(void* p) { return reinterpret_cast<uintptr_t>(p); }

bool IsRealModel(const std::string& worn) { return !worn.empty() && worn[0] != '#'; }

}  // namespace

std::string CharacterModelPath(const std::string& model) {
  const std::string lower = AsciiLower(model);
  if (lower.find('/') == std::string::npos) return "/sds/player/" + lower + ".sds";
  return "/sds/" + lower + ".sds";
}

int SlotRank(uint16_t id) {
  if (id < 0x8000) return 0;
  if (id >= 0xE000 && id <= 0xFFFE) return 1;
  return 2;
}

std::set<std::string> ModelPathsInUse(const std::vector<ModelUser>& users, int64_t now) {
  std::set<std::string> paths{CharacterModelPath(kDefaultLook)};
  for (const ModelUser& user : users) {
    if (!user.wantedModel.empty() && now >= user.lentUntil) paths.insert(CharacterModelPath(user.wantedModel));
    if (IsRealModel(user.wornModel)) paths.insert(CharacterModelPath(user.wornModel));
  }
  return paths;
}

std::optional<size_t> ChooseSlotLender(uint16_t asker, float askerDistance, const std::vector<ModelUser>& users,
                                       int64_t now, float sameRankMargin) {
  // Model names are told in any case; the game loads one package per path.
  std::map<std::string, int> wearers;
  for (const ModelUser& user : users) {
    if (user.hasCharacter && !user.wornModel.empty()) ++wearers[CharacterModelPath(user.wornModel)];
  }
  const std::string defaultLook = CharacterModelPath(kDefaultLook);
  std::optional<size_t> best;
  int barRank = SlotRank(asker);
  float barDistance = askerDistance + sameRankMargin;
  for (size_t i = 0; i < users.size(); ++i) {
    const ModelUser& user = users[i];
    if (user.id == asker || !user.hasCharacter || !IsRealModel(user.wornModel)) continue;
    const std::string worn = CharacterModelPath(user.wornModel);
    if (worn == defaultLook || worn != CharacterModelPath(user.wantedModel) || now < user.lentUntil) continue;
    if (wearers[worn] != 1) continue;
    const int rank = SlotRank(user.id);
    if (rank < barRank) continue;
    if (rank > barRank || user.distance > barDistance) {
      best = i;
      barRank = rank;
      barDistance = user.distance;
    }
  }
  return best;
}

CharacterModels::CharacterModels(IModelRequests& game, ModelSlotTimings timings) : game_(game), timings_(timings) {}

void* CharacterModels::Load(const std::string& model, int64_t now, bool& cannotLoad) {
  cannotLoad = false;
  if (model.empty()) return nullptr;
  const std::string path = CharacterModelPath(model);
  auto found = loaded_.find(path);
  if (found == loaded_.end()) {
    void* wrapper = game_.RequestModel(path);
    LogFormat("[client] loading model {} (wrapper {:#x})", path, Address(wrapper));
    found = loaded_.emplace(path, LoadedCharacterModel{wrapper, now, 1, 0}).first;
  }
  LoadedCharacterModel& entry = found->second;
  if (entry.wrapper != nullptr) {
    if (void* loadedModel = game_.ModelOfWrapper(entry.wrapper)) {
      loadedPaths_.insert(path);
      slotsTaken_.erase(path);
      return loadedModel;
    }
    if (now - entry.requestTime > timings_.loadTimeout) cannotLoad = true;
    return nullptr;
  }
  if (entry.attempts >= timings_.maxRequests) {
    cannotLoad = true;
    return nullptr;
  }
  if (now - entry.requestTime > timings_.requestGap) {
    entry.wrapper = game_.RequestModel(path);
    entry.requestTime = now;
    ++entry.attempts;
    LogFormat("[client] loading model {} again (wrapper {:#x}, attempt {})", path, Address(entry.wrapper),
              entry.attempts);
  }
  return nullptr;
}

void CharacterModels::FreeUnused(const std::set<std::string>& pathsInUse, int64_t now) {
  if (!CleanDue(now)) return;
  lastClean_ = now;
  for (auto it = loaded_.begin(); it != loaded_.end();) {
    LoadedCharacterModel& entry = it->second;
    if (pathsInUse.count(it->first) != 0 || entry.lastInUse == 0) {
      entry.lastInUse = now;
      ++it;
      continue;
    }
    if (handedOver_.count(it->first) == 0 && now - entry.lastInUse <= timings_.unusedGrace) {
      ++it;
      continue;
    }
    LogFormat("[client] model {} no longer worn: its slot is free again", it->first);
    handedOver_.erase(it->first);
    Forget(it++);
  }
}

void CharacterModels::Forget(std::map<std::string, LoadedCharacterModel>::iterator entry) {
  if (entry->second.wrapper != nullptr) game_.ReleaseModelWrapper(entry->second.wrapper);
  loadedPaths_.erase(entry->first);
  loaded_.erase(entry);
}

void CharacterModels::Drop(const std::string& model) {
  auto found = loaded_.find(CharacterModelPath(model));
  if (found != loaded_.end()) Forget(found);
}

void CharacterModels::MarkHandedOver(const std::string& model) { handedOver_.insert(CharacterModelPath(model)); }

bool CharacterModels::MayTakeSlotFor(const std::string& model) {
  const std::string path = CharacterModelPath(model);
  auto found = slotsTaken_.find(path);
  if (found == slotsTaken_.end()) return true;
  SlotTaken& taken = found->second;
  if (!taken.gaveUp) {
    // Asked for again since the slot was freed, and still not in: slots are not what it lacks.
    auto entry = loaded_.find(path);
    if (entry == loaded_.end() || entry->second.requestTime <= taken.at) return false;
    taken.gaveUp = true;
    LogFormat(
        "[client] model {} doesn't load even with a slot freed for it: no more slots go to it until other "
        "models come or go",
        path);
    return false;
  }
  // The lender's model coming back gives the game no more room than it had when the slot did not help.
  std::set<std::string> now = loadedPaths_, then = taken.loadedThen;
  now.erase(taken.lenderPath);
  then.erase(taken.lenderPath);
  if (now == then) return false;
  slotsTaken_.erase(found);
  return true;
}

void CharacterModels::SlotTakenFor(const std::string& model, const std::string& lenderModel, int64_t now) {
  slotsTaken_[CharacterModelPath(model)] = SlotTaken{now, CharacterModelPath(lenderModel), loadedPaths_, false};
}

}  // namespace qor::client
