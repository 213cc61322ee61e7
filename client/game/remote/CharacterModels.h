#pragma once
// Character models loaded into the game's limited streaming slots: requests with their retries and time-outs,
// freeing of models that nobody wears or wants, and the choice of a character that lends its slot.
// Logic thread only.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qor::client {

inline constexpr const char* kDefaultLook = "VITPRA";

// The game's side of model loading.
class IModelRequests {
 public:
  virtual ~IModelRequests() = default;
  // A request object for the model's package, null when the game refused it.
  virtual void* RequestModel(const std::string& path) = 0;
  // The loaded model, null while it loads.
  virtual void* ModelOfWrapper(void* wrapper) = 0;
  virtual void ReleaseModelWrapper(void* wrapper) = 0;
};

struct ModelSlotTimings {
  int32_t maxRequests = 5;
  int64_t requestGap = 2'000'000'000;     // a refused request is made again only after more than this
  int64_t loadTimeout = 15'000'000'000;   // a request not loaded after more than this failed
  int64_t cleanInterval = 1'000'000'000;  // one cleaning pass per this at most
  int64_t unusedGrace = 10'000'000'000;   // an unused model goes after more than this
  int64_t lendTime = 30'000'000'000;      // a lender wears the default look this long
  float sameRankMargin = 15;              // metres a same-rank lender must be farther away
};

struct LoadedCharacterModel {
  void* wrapper = nullptr;  // null: the game refused the request
  int64_t requestTime = 0;
  int32_t attempts = 0;
  int64_t lastInUse = 0;  // 0 until a cleaning pass saw it
};

// "/sds/player/<name>.sds" for a plain name, "/sds/<name>.sds" for one with a folder; lower case.
std::string CharacterModelPath(const std::string& model);

// 0 players, 1 server characters that scripts see, 2 other server-controlled characters; higher lends first.
int SlotRank(uint16_t id);

// What one remote record wears and wants, as the slot rules see it.
struct ModelUser {
  uint16_t id = 0;
  bool hasCharacter = false;
  std::string wornModel;    // a model name, "#default", "#ours" or empty
  std::string wantedModel;  // empty: the default look
  int64_t lentUntil = 0;
  float distance = 1e9f;  // horizontal metres from the local player; 1e9 unknown
};

// Paths that must stay loaded: wanted models of characters not lending, worn real models, the default look.
std::set<std::string> ModelPathsInUse(const std::vector<ModelUser>& users, int64_t now);

// The record (index into users) whose slot goes to the asker, or none.
std::optional<size_t> ChooseSlotLender(uint16_t asker, float askerDistance, const std::vector<ModelUser>& users,
                                       int64_t now, float sameRankMargin = 15);

class CharacterModels {
 public:
  explicit CharacterModels(IModelRequests& game, ModelSlotTimings timings = {});
  CharacterModels(const CharacterModels&) = delete;
  CharacterModels& operator=(const CharacterModels&) = delete;

  // The loaded model or null; cannotLoad is set when the model will not load now, else null means loading.
  void* Load(const std::string& model, int64_t now, bool& cannotLoad);
  // A cleaning pass, at most one per interval.
  void FreeUnused(const std::set<std::string>& pathsInUse, int64_t now);
  // Whether FreeUnused would clean now: the paths in use are worth working out only then.
  bool CleanDue(int64_t now) const { return now - lastClean_ >= timings_.cleanInterval; }
  // Forgets the model so that the next load asks the game afresh; no log line.
  void Drop(const std::string& model);
  // The model's slot was promised to another player: the next pass frees it once unused.
  void MarkHandedOver(const std::string& model);
  // Whether a slot may be taken from another character for the wanted model. One slot goes to a model; when it
  // still does not load once it was asked for again after that, no further slot goes to it (said once) until
  // the models loaded besides the lender's differ from those loaded when the slot was taken.
  bool MayTakeSlotFor(const std::string& model);
  void SlotTakenFor(const std::string& model, const std::string& lenderModel, int64_t now);

  const std::map<std::string, LoadedCharacterModel>& loaded() const { return loaded_; }
  const std::set<std::string>& handedOver() const { return handedOver_; }
  const ModelSlotTimings& timings() const { return timings_; }

 private:
  IModelRequests& game_;
  ModelSlotTimings timings_;
  // A slot taken for a wanted model: when, whose, and what was loaded then.
  struct SlotTaken {
    int64_t at = 0;
    std::string lenderPath;
    std::set<std::string> loadedThen;
    bool gaveUp = false;
  };
  void Forget(std::map<std::string, LoadedCharacterModel>::iterator entry);

  std::map<std::string, LoadedCharacterModel> loaded_;
  std::set<std::string> handedOver_;
  std::set<std::string> loadedPaths_;  // entries whose model came in
  std::map<std::string, SlotTaken> slotsTaken_;
  int64_t lastClean_ = 0;
};

}  // namespace qor::client
