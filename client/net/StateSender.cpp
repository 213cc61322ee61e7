// The client's 20 Hz tick towards the game server: the local state, then the game events queued since.

#include "client/net/NetClient.h"
#include "client/net/ProtocolRecords.h"
#include "client/net/StateSenderRules.h"
#include "shared/Log.h"

namespace qor::client {
namespace {

ScriptValue Number(double value) { return ScriptValue(value); }

ScriptValue PlayerOrNil(uint16_t player) { return player == kNoPlayer ? ScriptValue() : Number(player); }

ByteWriter Message(ClientMsg id) {
  ByteWriter writer;
  writer.PutU8(static_cast<uint8_t>(id));
  return writer;
}

}  // namespace

void NetClient::SendUpdates() {
  const bool inWorld = game_->IsLocalPlayerInWorld();
  if (inWorld != localPlayerInWorld_) {
    localPlayerInWorld_ = inWorld;
    if (!inWorld) {
      Log("[client] local player left the world");
      return;
    }
    const PlayerStateData at = game_->GetLocalPlayerState();
    LogFormat("[client] local player is in the world at ({:.2f}, {:.2f}, {:.2f})", at.position.x, at.position.y,
              at.position.z);
  } else if (!inWorld) {
    return;
  }

  if (!ResourcesReady()) return;

  if (!readySent_) {
    readySent_ = true;
    Send(Message(ClientMsg::Ready), kReliableChannel);
  }

  const PlayerStateData state = game_->GetLocalPlayerState();
  ByteWriter stateMessage = Message(ClientMsg::PlayerState);
  WriteFullPlayerState(stateMessage, state);
  Send(stateMessage, kStateChannel);

  if (lastSentState_) {
    for (LocalScriptEvent& event : StateChangeEvents(*lastSentState_, state)) {
      EmitLocalEvent(event.name, std::move(event.values));
    }
  }
  lastSentState_ = state;

  for (const LocalDamageData& damage : game_->TakeLocalDamage()) {
    ByteWriter m = Message(ClientMsg::DamageTaken);
    m.PutF32(damage.damage);
    m.PutU8(damage.kind);
    m.PutU16(damage.attacker);
    m.PutU8(damage.died ? 1 : 0);
    Send(m, kReliableChannel);
    if (listener_ == nullptr) continue;
    const char* kind = DamageKindName(damage.kind);
    EmitLocalEvent("damage", {Number(damage.damage), ScriptValue(kind), PlayerOrNil(damage.attacker)});
    if (damage.died) EmitLocalEvent("death", {PlayerOrNil(damage.attacker), ScriptValue(kind)});
  }

  for (const RemoteHitData& hit : game_->TakeRemoteHits()) {
    EmitLocalEvent("hit", {Number(hit.player), Number(hit.damage)});
    ByteWriter m = Message(ClientMsg::Hit);
    m.PutU16(hit.player);
    m.PutF32(hit.damage);
    m.PutU8(hit.kind);
    Send(m, kReliableChannel);
  }

  for (const VehicleSeatsData& seats : game_->TakeVehicleSeatCounts()) {
    ByteWriter m = Message(ClientMsg::VehicleSeats);
    m.PutU16(seats.vehicle);
    m.PutU8(static_cast<uint8_t>(seats.seats & 0xFF));
    Send(m, kReliableChannel);
  }

  for (const ShotData& shot : game_->TakeShots()) {
    ByteWriter m = Message(ClientMsg::Shot);
    WriteVec3(m, shot.from);
    WriteVec3(m, shot.to);
    Send(m, kStateChannel);
  }

  for (const MeleeActionData& action : game_->TakeMeleeActions()) {
    ByteWriter m = Message(ClientMsg::MeleeAction);
    m.PutU8(action.action);
    m.PutF32(action.value);
    m.PutU16(action.target);
    Send(m, kReliableChannel);
  }

  for (uint32_t car : game_->TakeEnteredTrafficCars()) {
    ByteWriter m = Message(ClientMsg::EnteredTrafficCar);
    m.PutU32(car);
    Send(m, kReliableChannel);
  }

  for (uint16_t player : game_->TakeFightStarts()) {
    EmitLocalEvent("fightStart", {Number(player), ScriptValue(true)});
    ByteWriter m = Message(ClientMsg::FightStart);
    m.PutU16(player);
    Send(m, kReliableChannel);
  }

  uint16_t vehicle = kNoPlayer;
  VehicleStateData vehicleState;
  if (game_->GetLocalVehicleState(vehicle, vehicleState)) {
    ByteWriter m = Message(ClientMsg::VehicleState);
    m.PutU16(vehicle);
    WriteVehicleState(m, vehicleState);
    Send(m, kStateChannel);
  }

  if (!trafficRole_) return;
  const uint32_t tick = tickCounter_++;
  if ((tick & 3) != 3) return;

  std::vector<TrafficCarData> cars;
  game_->CollectTrafficCars(cars);
  size_t next = 0;
  for (size_t count : BatchSizes(cars.size(), kMaxTrafficCars, kTrafficCarsPerMessage)) {
    ByteWriter m = Message(ClientMsg::TrafficCars);
    m.PutU16(static_cast<uint16_t>(count));
    for (size_t end = next + count; next < end; ++next) {
      const TrafficCarData& car = cars[next];
      m.PutU32(car.id);
      WriteCutString(m, car.model, 48);
      m.PutU8(car.colour1);
      m.PutU8(car.colour2);
      WriteVehicleState(m, car.state);
    }
    Send(m, kStateChannel);
  }

  std::vector<TrafficPedData> peds;
  game_->CollectTrafficPeds(peds);
  if (peds.size() > kMaxTrafficPeds) peds.resize(kMaxTrafficPeds);
  next = 0;
  for (size_t count : BatchSizes(peds.size(), kMaxTrafficPeds, kTrafficPedsPerMessage)) {
    ByteWriter m = Message(ClientMsg::TrafficPeds);
    m.PutU16(static_cast<uint16_t>(count));
    for (size_t end = next + count; next < end; ++next) {
      const TrafficPedData& ped = peds[next];
      m.PutU32(ped.id);
      WriteCutString(m, ped.model, 32);
      WriteFullPlayerState(m, ped.state);
      m.PutU32(ped.car);
    }
    Send(m, kStateChannel);
  }

  for (size_t index : UpdateTrafficPedDetails(trafficPedCache_, peds, Now())) {
    const TrafficPedData& ped = peds[index];
    ByteWriter m = Message(ClientMsg::TrafficPedDetails);
    m.PutU32(ped.id);
    WriteCutString(m, ped.animation, 64);
    m.PutU8(ped.animationFlag != 0 ? 1 : 0);
    m.PutI16(ped.item1);
    m.PutI16(ped.item2);
    WriteCutString(m, ped.walkStyle, 64);
    Send(m, kReliableChannel);
  }
}

}  // namespace qor::client
