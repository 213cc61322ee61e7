#include "client/game/remote/RemotePlayers.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "client/game/engine/ModelNameRule.h"
#include "client/game/remote/RemoteActions.h"
#include "client/game/remote/RemotePlayerRules.h"
#include "shared/Log.h"

namespace qor::client {
namespace {

constexpr float kUnknownDistance = 1e9f;
constexpr float kEnterAtOnceDistance = 4.0f;

// RemotePlayer::entry: the state asks for a seat from on foot (walked to when near), or from another seat or a
// character made anew, in the car or where it is (at once).
constexpr uint8_t kEntryNone = 0;
constexpr uint8_t kEntryFromFoot = 1;
constexpr uint8_t kEntryAtOnce = 2;

float Horizontal(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.y - b.y); }

Vec3 MatrixPosition(const float m[12]) { return {m[3], m[7], m[11]}; }

}  // namespace

RemotePlayers::RemotePlayers(IRemoteCharacterGame& game, std::mutex& mainLock, std::map<uint16_t, void*>& characters,
                             RemotePlayerTimings timings, ModelSlotTimings modelTimings)
    : game_(game),
      lock_(mainLock),
      characters_(characters),
      timings_(timings),
      models_(game, modelTimings),
      actions_(std::make_unique<RemoteActions>(game, mainLock, characters, records_)) {}

RemotePlayers::~RemotePlayers() = default;

void RemotePlayers::PushState(uint16_t id, const PlayerStateData& state, int64_t now) {
  std::lock_guard guard(lock_);
  snapshots_[id].Push(state, now);
}

void RemotePlayers::Forget(uint16_t id) {
  std::lock_guard guard(lock_);
  snapshots_.erase(id);
  characters_.erase(id);
}

std::optional<PlayerStateData> RemotePlayers::Sample(uint16_t id, int64_t now) {
  std::lock_guard guard(lock_);
  auto found = snapshots_.find(id);
  if (found == snapshots_.end()) return std::nullopt;
  return found->second.Sample(now);
}

std::optional<Vec3> RemotePlayers::PositionOf(uint16_t id) {
  void* character = nullptr;
  {
    std::lock_guard guard(lock_);
    auto found = characters_.find(id);
    if (found == characters_.end()) return std::nullopt;
    character = found->second;
  }
  float m[12];
  if (character == nullptr || !game_.ReadEntityMatrix(character, m)) return std::nullopt;
  return MatrixPosition(m);
}

uint16_t RemotePlayers::IdOf(void* entity) {
  std::lock_guard guard(lock_);
  for (const auto& [id, character] : characters_) {
    if (character == entity) return id;
  }
  return 0xFFFF;
}

void RemotePlayers::Publish(uint16_t id, void* character) {
  std::lock_guard guard(lock_);
  characters_[id] = character;
  held_.insert(character);
}

// Readers on other threads stop finding the character before it goes; the traffic passes keep away from it
// until it is gone.
void RemotePlayers::RemoveCharacter(uint16_t id, void* character) {
  Unpublish(id, character);
  // The game would leave its seat naming the destroyed character. Only a car that is there now is told.
  void* car = game_.CarOfCharacter(character);
  if (car != nullptr && game_.IsSyncedCar(car)) game_.CarCommand(character, car, 0, false, true);
  game_.RemoveCharacter(character);
  std::lock_guard guard(lock_);
  held_.erase(character);
}

void RemotePlayers::AddHeldCharacters(std::set<void*>& into) {
  std::lock_guard guard(lock_);
  into.insert(held_.begin(), held_.end());
}

void RemotePlayers::Unpublish(uint16_t id, void* character) {
  std::lock_guard guard(lock_);
  auto found = characters_.find(id);
  if (found != characters_.end() && found->second == character) characters_.erase(found);
}

void RemotePlayers::RemoveRecord(RemotePlayer& record, uint16_t id) {
  game_.ReleaseHandle(record.animationHandle);
  if (record.character != nullptr) {
    RemoveCharacter(id, record.character);
    ++placesFreed_;
  }
  if (record.moveCommand != nullptr) game_.ReleaseGameObject(record.moveCommand);
  if (record.standCommand != nullptr) game_.ReleaseGameObject(record.standCommand);
  record = RemotePlayer{};
}

void RemotePlayers::OnSpawn(uint16_t id, const std::string& name, const std::string& skin) {
  if (auto found = records_.find(id); found != records_.end()) {
    RemoveRecord(found->second, id);
    records_.erase(found);
    actions_->Forget(id);
  }
  RemotePlayer record;
  record.name = name;
  record.wantedModel = skin;
  record.moveCommand = game_.NewMoveCommand();
  record.standCommand = game_.NewStandCommand();
  if (record.moveCommand == nullptr || record.standCommand == nullptr) {
    LogFormat("[client] could not create movement commands; {} will slide", name);
  }
  records_[id] = std::move(record);
}

void RemotePlayers::OnRemove(uint16_t id) {
  auto found = records_.find(id);
  if (found == records_.end()) return;
  RemoveRecord(found->second, id);
  records_.erase(found);
  actions_->Forget(id);
}

void RemotePlayers::OnSpawnInGivenSkin(uint16_t id, const std::string& name) {
  std::string skin;
  {
    std::lock_guard lock(lock_);
    if (auto found = givenSkins_.find(id); found != givenSkins_.end()) skin = found->second;
  }
  OnSpawn(id, name, skin);
}

void RemotePlayers::OnSkinGiven(uint16_t id, const std::string& model) {
  const std::string name = IsModelName(model) ? model : std::string();
  LogFormat("[client] player {} wears {}", id, name.empty() ? "the default" : name);
  {
    std::lock_guard lock(lock_);
    givenSkins_[id] = name;
  }
  SetWantedModel(id, name);
}

void RemotePlayers::SetWantedModel(uint16_t id, const std::string& model) {
  if (auto found = records_.find(id); found != records_.end()) found->second.wantedModel = model;
}

void RemotePlayers::PauseMovement(uint16_t id, int64_t until) {
  if (auto found = records_.find(id); found != records_.end()) found->second.movePausedUntil = until;
}

void RemotePlayers::UpdateCharacters(int64_t now) {
  if (models_.CleanDue(now)) {
    std::vector<ModelUser> users;
    users.reserve(records_.size());
    for (const auto& [id, r] : records_)
      users.push_back({id, r.character != nullptr, r.wornModel, r.wantedModel, r.lentUntil});
    models_.FreeUnused(ModelPathsInUse(users, now), now);
  }
  if (!records_.empty()) {
    bool cannot = false;
    models_.Load(kDefaultLook, now, cannot);
  }
  WakeWaiting(now);
  int32_t attempts = 0;
  for (auto& [id, record] : records_) UpdateOne(id, record, now, attempts);
}

// A removed character gave its place back: that many waiting ones try at once, players first, then those
// waiting longest.
void RemotePlayers::WakeWaiting(int64_t now) {
  if (placesFreed_ == 0) return;
  std::vector<std::tuple<int, int64_t, uint16_t>> waiting;
  for (const auto& [id, record] : records_) {
    if (record.character == nullptr && record.createRetryAt > now)
      waiting.emplace_back(SlotRank(id), record.waitingSince, id);
  }
  std::sort(waiting.begin(), waiting.end());
  const size_t woken = std::min(waiting.size(), static_cast<size_t>(placesFreed_));
  for (size_t i = 0; i < woken; ++i) records_[std::get<2>(waiting[i])].createRetryAt = now;
  placesFreed_ = 0;
}

void RemotePlayers::NoteOnce(std::string& last, const std::string& line) {
  if (last == line) return;
  last = line;
  Log(line);
}

void RemotePlayers::UpdateOne(uint16_t id, RemotePlayer& record, int64_t now, int32_t& attempts) {
  const std::string want = WantedLook(record.wantedModel, record.lentUntil, now);
  const bool hasCharacter = record.character != nullptr;
  const bool fallbackWearer = hasCharacter && IsFallbackLook(record.wornModel);
  const LookStep step =
      ChooseLookStep(hasCharacter, record.wornModel, want, record.retryArmed != 0, record.retryAt, now);
  if (step == LookStep::Keep || step == LookStep::Wait) return;
  // A character the game refused waits its turn; it asks for nothing meanwhile.
  if (now < record.createRetryAt) return;
  // Once the tick's creations are spent the rest wait for the next tick, asking for no model or slot meanwhile:
  // a hand-over made now would take another lender's slot at each tick the record waits.
  if (attempts >= timings_.createsPerTick) return;
  if (step == LookStep::FreshLoad) {
    record.retryArmed = 1;
    models_.Drop(want);
  }

  bool cannotLoad = false;
  void* model = models_.Load(want, now, cannotLoad);
  std::string look = want;
  if (cannotLoad) {
    record.retryArmed = 0;
    record.retryAt = now + timings_.retryNs;
    if (want != kDefaultLook && models_.MayTakeSlotFor(want) && HandOverCharacterSlot(id, now))
      record.retryAt = now + timings_.retryAfterLendNs;
    if (fallbackWearer) return;
    model = nullptr;
    if (want != kDefaultLook) {
      bool defaultCannot = false;
      model = models_.Load(kDefaultLook, now, defaultCannot);
      look = kFallbackDefault;
    }
    if (model == nullptr && game_.LocalCharacter() != nullptr) {
      model = game_.LocalCharacterModel();
      look = kFallbackOurs;
    }
    if (model == nullptr) return;
    NoteOnce(record.lastLookNote,
             fmt::format("[client] model {} for player {} can't load now (no free character slot): {} for now", want,
                         id, look == kFallbackOurs ? "a copy of ours" : "the default look"));
  }
  if (model == nullptr) return;

  PlayerStateData place;
  bool placedInCar = false;  // where its player sits in a car, which is where the car is
  float m[12];
  if (hasCharacter && game_.ReadEntityMatrix(record.character, m)) {
    // The replacement stands where the old one stands.
    place.position = MatrixPosition(m);
    place.heading = MatrixHeading(m);
  } else if (std::optional<PlayerStateData> sample = Sample(id, now)) {
    place.position = sample->position;
    place.heading = sample->heading;
    placedInCar = sample->vehicle != 0xFFFF;
  } else {
    return;
  }

  ++attempts;
  SpawnTrace trace;
  void* character = game_.CreateRemoteHuman(place, model, trace);
  if (character == nullptr) {
    // The game's limits do not change from one tick to the next: the character waits instead of asking again.
    if (record.createRefusals++ == 0) record.waitingSince = now;
    record.createRetryAt =
        NextCreateAttempt(record.createRefusals, now, timings_.createRetryFirstNs, timings_.createRetryMostNs);
    // A failure worth its line is worth the steps that led to it.
    if (record.lastNote != trace.failure) {
      for (const std::string& line : trace.lines) Log(line);
    }
    NoteOnce(record.lastNote, trace.failure);
    return;
  }
  for (const std::string& line : trace.lines) Log(line);
  // Only now is the fresh load over: a model that came in for a character the game then refused stays, rather
  // than being asked for afresh (and its slot given up) at each later try.
  record.retryArmed = 0;
  record.createRefusals = 0;
  record.waitingSince = 0;
  record.createRetryAt = 0;
  record.lastNote.clear();
  record.lastLookNote.clear();
  ++pedCount_;
  record.made = pedCount_;
  record.entityName = fmt::format("qor_ped_{}", pedCount_);
  if (!game_.SetEntityName(character, record.entityName)) record.entityName.clear();

  // The new character is published before the old one goes, so readers never see a destroyed one.
  void* old = record.character;
  Publish(id, character);
  if (old != nullptr) {
    RemoveCharacter(id, old);
  } else {
    LogFormat("[client] {} appeared in the world", record.name);
  }
  record.character = character;
  // A character made anew is made on foot; its player is still in the car the old one sat in.
  record.hidden = 0;
  record.seatedCar = 0;
  if (record.inVehicle != 0) {
    EnterSeat(record, now);
  } else if (placedInCar) {
    // Made inside the car, it would walk to its door from there.
    record.entry = kEntryAtOnce;
  }
  record.spawnTime = now;
  record.lastCommandWasMove = 0;
  record.commandGiven = 0;
  record.weaponInHand = 0;
  actions_->OnCharacterRemade(id, record);
  record.wornModel = look;
}

float RemotePlayers::DistanceTo(const Vec3& local, void* character) {
  float m[12];
  if (character == nullptr || !game_.ReadEntityMatrix(character, m)) return kUnknownDistance;
  return Horizontal(MatrixPosition(m), local);
}

bool RemotePlayers::HandOverCharacterSlot(uint16_t id, int64_t now) {
  void* local = game_.LocalCharacter();
  float lm[12];
  if (local == nullptr || !game_.ReadEntityMatrix(local, lm)) return false;
  const Vec3 here = MatrixPosition(lm);
  auto asker = records_.find(id);
  if (asker == records_.end()) return false;
  float askerDistance = DistanceTo(here, asker->second.character);
  if (asker->second.character == nullptr) {
    if (std::optional<PlayerStateData> sample = Sample(id, now)) askerDistance = Horizontal(sample->position, here);
  }
  std::vector<ModelUser> users;
  for (const auto& [otherId, r] : records_) {
    users.push_back({otherId, r.character != nullptr, r.wornModel, r.wantedModel, r.lentUntil,
                     r.character != nullptr ? DistanceTo(here, r.character) : kUnknownDistance});
  }
  const std::optional<size_t> lender =
      ChooseSlotLender(id, askerDistance, users, now, models_.timings().sameRankMargin);
  if (!lender) return false;
  const ModelUser& chosen = users[*lender];
  LogFormat("[client] player {} ({:.0f} m) gives the slot of {} to player {} ({:.0f} m)", chosen.id, chosen.distance,
            chosen.wornModel, id, askerDistance);
  records_[chosen.id].lentUntil = now + models_.timings().lendTime;
  models_.MarkHandedOver(chosen.wornModel);
  models_.SlotTakenFor(WantedLook(asker->second.wantedModel, asker->second.lentUntil, now), chosen.wornModel, now);
  return true;
}

void RemotePlayers::Steer(int64_t now) {
  for (auto& [id, record] : records_) {
    if (record.character == nullptr) continue;
    std::optional<PlayerStateData> sample = Sample(id, now);
    FollowVehicle(record, sample, now);
    CheckSeat(record, now);
    if (record.inVehicle != 0) continue;
    const uint8_t weapon = WeaponToHold(sample.has_value(), sample ? sample->weapon : 0);
    if (sample && sample->aiming && HoldsWeapon(weapon)) {
      record.aiming = 1;
      record.aimPoint = sample->aimPoint;
    } else {
      record.aiming = 0;
    }
    actions_->HoldWeapon(record, weapon);
    if (actions_->MayStartPending(id, record, now)) actions_->StartPending(id, record, Sample(id, now), now);
    if (now < record.selectionPausedUntil) continue;
    if (game_.IsCharacterBusy(record.character)) {
      record.commandGiven = 0;
      continue;
    }
    if (now < record.movePausedUntil) {
      record.commandGiven = 0;
      continue;
    }
    if (!actions_->FollowAnimation(id, record, sample, now)) continue;
    sample = Sample(id, now);
    if (sample) GiveMovementCommands(record, *sample);
  }
}

// The seat the sample names is followed every tick: a change of vehicle or seat leaves the old one and enters the
// new one; a vehicle without a car here hides the character until its car (or a car made again under its id) is
// there; a seat someone else holds is waited for.
void RemotePlayers::FollowVehicle(RemotePlayer& record, const std::optional<PlayerStateData>& sample, int64_t now) {
  const uint16_t wanted = sample ? sample->vehicle : uint16_t{0xFFFF};
  if (wanted == 0xFFFF) {
    if (record.inVehicle != 0) LeaveSeat(record, sample, now, false);
    record.entry = kEntryNone;
    return;
  }
  if (record.inVehicle == 0) {
    if (record.entry == kEntryNone) record.entry = kEntryFromFoot;
  } else if (wanted != record.vehicle || sample->seat != record.seat) {
    LeaveSeat(record, sample, now, true);
    record.entry = kEntryAtOnce;
  }
  record.inVehicle = 1;
  record.vehicle = wanted;
  record.seat = sample->seat;
  EnterSeat(record, now);
}

void RemotePlayers::EnterSeat(RemotePlayer& record, int64_t now) {
  void* character = record.character;
  void* car = game_.CarOfVehicle(record.vehicle);
  if (car == nullptr) {
    record.seatedCar = 0;
    if (record.hidden == 0) {
      game_.DeactivateCharacter(character);
      record.hidden = 1;
      record.commandGiven = 0;
    }
    return;
  }
  const uint32_t made = game_.CarMadeOf(record.vehicle);
  if (record.seatedCar == made) return;
  void* holder = game_.SeatHolder(car, record.seat);
  if (holder == nullptr) holder = SeatClaimant(record, made);
  if (holder != nullptr && holder != character) {
    NoteOnce(record.lastSeatNote, fmt::format("[client] {} waits for seat {} of vehicle {}: someone else sits there",
                                              record.name, record.seat, record.vehicle));
    return;
  }
  record.lastSeatNote.clear();
  // Far from the car the character gets in at once rather than walking a long way; from another seat, hidden or
  // made anew it is put in at once.
  bool atOnce = record.entry != kEntryFromFoot || record.hidden != 0;
  float cm[12], vm[12];
  if (!atOnce && game_.ReadEntityMatrix(character, cm) && game_.ReadEntityMatrix(car, vm))
    atOnce = Horizontal(MatrixPosition(cm), MatrixPosition(vm)) > kEnterAtOnceDistance;
  if (record.hidden != 0) {
    game_.ActivateCharacter(character);
    record.hidden = 0;
  }
  game_.ClearCharacterActions(character);
  const bool ok = game_.CarCommand(character, car, record.seat, true, atOnce);
  record.seatedCar = made;
  record.vehicleEntryTime = now;
  record.commandGiven = 0;
  if (record.entry != kEntryNone) {
    LogFormat("[client] {} gets into vehicle {} (seat {}){}{}", record.name, record.vehicle, record.seat,
              atOnce ? " at once" : "", ok ? "" : ": failed");
  } else {
    LogFormat("[client] {} put into vehicle {} at once{}", record.name, record.vehicle, ok ? "" : ": failed");
  }
  record.entry = kEntryNone;
}

// A character told into a seat holds it before it sits there: a walk to the door takes the game a while.
void* RemotePlayers::SeatClaimant(const RemotePlayer& record, uint32_t made) const {
  for (const auto& [id, other] : records_) {
    if (&other == &record || other.character == nullptr || other.inVehicle == 0) continue;
    if (other.seatedCar == made && other.vehicle == record.vehicle && other.seat == record.seat) return other.character;
  }
  return nullptr;
}

bool RemotePlayers::ClaimsSeat(void* car, int32_t seat) {
  if (car == nullptr) return false;
  for (const auto& [id, record] : records_) {
    if (record.character == nullptr || record.inVehicle == 0 || record.seatedCar == 0 || record.seat != seat) continue;
    if (game_.CarOfVehicle(record.vehicle) == car && game_.CarMadeOf(record.vehicle) == record.seatedCar) return true;
  }
  return false;
}

// Leaving always shows a hidden character first; one that never got in, or whose car is gone, stands where its
// player is.
void RemotePlayers::LeaveSeat(RemotePlayer& record, const std::optional<PlayerStateData>& sample, int64_t now,
                              bool atOnce) {
  void* character = record.character;
  const uint16_t vehicle = record.vehicle;
  const uint8_t seat = record.seat;
  const bool told = record.seatedCar != 0 && record.seatedCar == game_.CarMadeOf(vehicle);
  record.inVehicle = 0;
  record.vehicle = 0xFFFF;
  record.seat = 0;
  record.seatedCar = 0;
  record.entry = kEntryNone;
  record.commandGiven = 0;
  record.lastSeatNote.clear();
  if (record.hidden != 0) {
    game_.ActivateCharacter(character);
    record.hidden = 0;
  }
  void* car = game_.CarOfVehicle(vehicle);
  if (car != nullptr && (told || game_.CarOfCharacter(character) == car)) {
    game_.ClearCharacterActions(character);
    const bool ok = game_.CarCommand(character, car, seat, false, atOnce);
    record.vehicleEntryTime = now;
    LogFormat("[client] {} gets out of vehicle {} (seat {}){}{}", record.name, vehicle, seat, atOnce ? " at once" : "",
              ok ? "" : ": failed");
    return;
  }
  if (sample) game_.SetPosition(character, sample->position);
}

// A car command can fail quietly in the game (a blocked door, a taken seat): a while after it, the character is
// put where its player is.
void RemotePlayers::CheckSeat(RemotePlayer& record, int64_t now) {
  if (record.vehicleEntryTime == 0 || now - record.vehicleEntryTime <= timings_.seatCheckNs) return;
  record.vehicleEntryTime = 0;
  void* character = record.character;
  void* sitsIn = game_.CarOfCharacter(character);
  if (record.inVehicle != 0) {
    void* car = game_.CarOfVehicle(record.vehicle);
    if (car == nullptr || record.seatedCar == 0 || car == sitsIn) return;
    // Told again, at once and as any entry is: only into a seat nobody else holds.
    record.seatedCar = 0;
    EnterSeat(record, now);
    record.vehicleEntryTime = 0;
  } else if (sitsIn != nullptr && game_.IsSyncedCar(sitsIn)) {
    const bool done = game_.CarCommand(character, sitsIn, 0, false, true);
    LogFormat("[client] {} taken out of the vehicle at once{}", record.name, done ? "" : ": failed");
  }
}

void RemotePlayers::GiveMovementCommands(RemotePlayer& r, const PlayerStateData& s) {
  void* character = r.character;
  if (r.aiming != 0) {
    game_.SetAimTarget(character, true, r.aimPoint);
    r.aimApplied = 1;
  } else if (r.aimApplied != 0) {
    game_.SetAimTarget(character, false, Vec3{});
    r.aimApplied = 0;
  }
  if (freeze) return;

  MovementInput in;
  in.sample = s;
  in.aiming = r.aiming != 0;
  in.aimPoint = r.aimPoint;
  in.haveCommands = r.moveCommand != nullptr && r.standCommand != nullptr;
  in.lastCommandWasMove = r.lastCommandWasMove != 0;
  float m[12];
  in.matrixRead = in.haveCommands && game_.ReadEntityMatrix(character, m);
  if (in.matrixRead) in.current = MatrixPosition(m);
  const MovementPlan plan = PlanMovement(in);
  switch (plan.action) {
    case MovementAction::PlaceAndFace:
      game_.SetPosition(character, s.position);
      game_.SetDirection(character, plan.facing);
      return;
    case MovementAction::Place:
      game_.SetPosition(character, s.position);
      return;
    case MovementAction::Move:
    case MovementAction::Stand:
      break;
  }
  const bool wantMove = plan.action == MovementAction::Move;
  void* command = wantMove ? r.moveCommand : r.standCommand;
  const bool keep =
      MayKeepCommand(r.commandGiven != 0, r.lastCommandWasMove != 0, wantMove) && game_.IsCommandActive(command);
  if (!keep) {
    const bool cleared = game_.ClearCharacterActions(character);
    const bool given = game_.GiveCharacterCommand(character, wantMove ? 1 : 0, command);
    if (!cleared || !given) Log("[client] giving a command crashed");
    r.commandGiven = 1;
    r.lastCommandWasMove = wantMove ? 1 : 0;
  }
  if (wantMove) {
    if (in.aiming) {
      game_.SetMoveCommandTargetAndAim(command, plan.directionX, plan.directionY, plan.facing.x, plan.facing.y,
                                       plan.speed);
    } else {
      game_.SetMoveCommandTarget(command, plan.directionX, plan.directionY, plan.speed);
    }
    return;
  }
  game_.SetStandCommandDirection(command, plan.facing);
  game_.SetDirection(character, plan.facing);
  if (plan.creep) game_.SetPosition(character, plan.creepTo);
}

void RemotePlayers::ApplyWalkStyles(std::map<uint16_t, WalkStyleState>& styles) {
  for (const auto& [id, record] : records_) {
    if (record.character != nullptr) styles.try_emplace(id, NewWalkStyle("default"));
  }
  for (auto it = styles.begin(); it != styles.end();) {
    auto found = records_.find(it->first);
    if (found == records_.end()) {
      it = it->second.style == "default" ? styles.erase(it) : std::next(it);
      continue;
    }
    void* character = found->second.character;
    ApplyWalkStyleWith(
        it->second, character, [&](const std::string& style) { return game_.SetWalkStyle(character, style); },
        [&] { return game_.GetWalkStyleIndex(character); });
    ++it;
  }
}

void RemotePlayers::DropCopiesOfLocalLook() {
  for (auto& [id, record] : records_) {
    if (record.character == nullptr || record.wornModel != kFallbackOurs) continue;
    RemoveCharacter(id, record.character);
    record.character = nullptr;
    record.wornModel.clear();
    record.retryArmed = 0;
    record.hidden = 0;
    record.seatedCar = 0;
  }
}

}  // namespace qor::client
