// What the client does with each server message, and the client's own chat and script events.

#include <fmt/format.h>

#include "client/net/NetClient.h"
#include "client/net/ProtocolRecords.h"
#include "client/net/ScriptValueWire.h"
#include "shared/Log.h"

namespace qor::client {
namespace {

ScriptValue Number(double value) { return ScriptValue(value); }

// A message about one player: about us it goes to the local player, about anyone else to that remote player.
template <class... Params, class... Values>
void ToLocalOrRemote(IGame& game, bool own, uint16_t player, void (IGame::*local)(Params...),
                     void (IGame::*remote)(uint16_t, Params...), const Values&... values) {
  if (own) {
    (game.*local)(values...);
  } else {
    (game.*remote)(player, values...);
  }
}

}  // namespace

// Seat counts are facts about car models, not events, and stay.
void DropLocalGameEvents(IGame& game) {
  game.TakeLocalDamage();
  game.TakeRemoteHits();
  game.TakeFightStarts();
  game.TakeMeleeActions();
  game.TakeShots();
  game.TakeEnteredTrafficCars();
}

void NetClient::HandlePacket(const uint8_t* data, size_t length) {
  ByteReader reader(data, length);
  const uint8_t id = reader.ReadU8();
  switch (static_cast<ServerMsg>(id)) {
    case ServerMsg::Welcome:
      OnWelcome(reader);
      return;
    case ServerMsg::Reject:
      OnReject(reader);
      return;
    case ServerMsg::PlayerJoined:
      OnPlayerJoined(reader);
      return;
    case ServerMsg::PlayerLeft:
      OnPlayerLeft(reader);
      return;
    case ServerMsg::PlayerStates:
      OnPlayerStates(reader);
      return;
    case ServerMsg::ResourceManifest:
      OnResourceManifest(reader);
      return;
    case ServerMsg::ScriptEvent: {
      const std::string resource = reader.ReadString(64);
      const std::string event = reader.ReadString(128);
      const ScriptValues values = ReadScriptValueList(reader);
      if (reader.ok() && listener_ != nullptr) listener_->OnServerEvent(resource, event, values);
      return;
    }
    case ServerMsg::SetSkin: {
      const uint16_t player = reader.ReadU16();
      const std::string model = reader.ReadString(32);
      if (!reader.ok()) return;
      ToLocalOrRemote(*game_, IsOwnId(player), player, &IGame::SetLocalSkin, &IGame::SetRemoteSkin, model);
      return;
    }
    case ServerMsg::SetPosition: {
      const Vec3 position = ReadVec3(reader);
      const float heading = reader.ReadF32();
      if (reader.ok()) game_->SetLocalPosition(position, heading);
      return;
    }
    case ServerMsg::SetMoney: {
      const uint32_t dollars = reader.ReadU32();
      if (reader.ok()) game_->SetLocalMoney(static_cast<int32_t>(dollars));
      return;
    }
    case ServerMsg::UpdateWorldSettings: {
      WorldSettings world = world_;
      world.traffic = reader.ReadU8() != 0;
      world.police = reader.ReadU8() != 0;
      world.weather = reader.ReadString(64);
      world.showNames = reader.ReadU8() != 0;
      world.showHealthBars = reader.ReadU8() != 0;
      world.movementLimit = reader.ReadU8() != 0;
      if (!reader.ok()) return;
      world_ = world;
      game_->ApplyWorldSettings(world_);
      return;
    }
    case ServerMsg::VehicleStreamIn: {
      const uint16_t vehicle = reader.ReadU16();
      const std::string model = reader.ReadString(48);
      const VehicleStateData state = ReadVehicleState(reader);
      if (!reader.ok() || !streamedVehicles_.insert(vehicle).second) return;
      game_->SpawnVehicle(vehicle, model, state);
      EmitLocalEvent("vehicleStreamIn", {Number(vehicle), ScriptValue(model)});
      return;
    }
    case ServerMsg::VehicleStreamOut: {
      const uint16_t vehicle = reader.ReadU16();
      if (!reader.ok() || streamedVehicles_.erase(vehicle) == 0) return;
      game_->DespawnVehicle(vehicle);
      EmitLocalEvent("vehicleStreamOut", {Number(vehicle)});
      return;
    }
    case ServerMsg::VehicleState: {
      const uint16_t vehicle = reader.ReadU16();
      const VehicleStateData state = ReadVehicleState(reader);
      if (reader.ok() && streamedVehicles_.count(vehicle) != 0) game_->UpdateVehicle(vehicle, state);
      return;
    }
    case ServerMsg::PlayersStreamOut:
      OnPlayersStreamOut(reader);
      return;
    case ServerMsg::SetHealth: {
      const float health = reader.ReadF32();
      if (reader.ok()) game_->SetLocalHealth(health);
      return;
    }
    case ServerMsg::Kill:
      game_->KillLocalPlayer();
      return;
    case ServerMsg::Respawn: {
      const Vec3 position = ReadVec3(reader);
      const float heading = reader.ReadF32();
      const float health = reader.ReadF32();
      if (!reader.ok()) return;
      game_->RespawnLocalPlayer(position, heading, health);
      if (listener_ != nullptr) listener_->OnLocalEvent("respawn", {});
      return;
    }
    case ServerMsg::DamageRules: {
      const uint8_t bits = reader.ReadU8();
      if (reader.ok()) game_->SetDamageRules((bits & 1) != 0, (bits & 2) == 0);
      return;
    }
    case ServerMsg::Chat: {
      const std::string text = reader.ReadString(512);
      const uint32_t colour = reader.ReadU32();
      if (reader.ok() && chatSink_) DeliverChat(text, colour);
      return;
    }
    case ServerMsg::GiveWeapon: {
      const uint8_t weapon = reader.ReadU8();
      const uint16_t ammunition = reader.ReadU16();
      if (reader.ok()) game_->GiveLocalWeapon(weapon, ammunition);
      return;
    }
    case ServerMsg::RemoveWeapon: {
      const uint8_t weapon = reader.ReadU8();
      if (reader.ok()) game_->RemoveLocalWeapon(weapon);
      return;
    }
    case ServerMsg::SelectWeapon: {
      const uint8_t weapon = reader.ReadU8();
      if (reader.ok()) game_->SetLocalWeaponInHand(weapon);
      return;
    }
    case ServerMsg::SetOption: {
      const uint8_t option = reader.ReadU8();
      const uint32_t value = reader.ReadU32();
      if (reader.ok()) game_->SetLocalOption(static_cast<PlayerOption>(option), static_cast<int32_t>(value));
      return;
    }
    case ServerMsg::PutInVehicle: {
      const uint16_t vehicle = reader.ReadU16();
      const uint8_t seat = reader.ReadU8();
      const uint8_t atOnce = reader.ReadU8();
      if (reader.ok()) game_->PutLocalInVehicle(vehicle, seat, atOnce == 0);
      return;
    }
    case ServerMsg::PlayAnimation: {
      const uint16_t player = reader.ReadU16();
      const std::string animation = reader.ReadString(64);
      const bool flag = reader.ReadU8() != 0;
      if (!reader.ok()) return;
      ToLocalOrRemote(*game_, IsOwnId(player), player, &IGame::PlayLocalAnimation, &IGame::PlayRemoteAnimation,
                      animation, flag);
      return;
    }
    case ServerMsg::LabelSet: {
      const uint16_t label = reader.ReadU16();
      LabelData data;
      data.text = reader.ReadString(256);
      data.position = ReadVec3(reader);
      data.colour = reader.ReadU32();
      data.drawDistance = reader.ReadF32();
      data.attached = reader.ReadU16();
      if (reader.ok()) serverLabels_[label] = std::move(data);
      return;
    }
    case ServerMsg::LabelRemove: {
      const uint16_t label = reader.ReadU16();
      if (reader.ok()) serverLabels_.erase(label);
      return;
    }
    case ServerMsg::SetWalkStyle: {
      const uint16_t player = reader.ReadU16();
      const std::string style = reader.ReadString(64);
      if (!reader.ok()) return;
      ToLocalOrRemote(*game_, IsOwnId(player), player, &IGame::SetLocalWalkStyle, &IGame::SetRemoteWalkStyle, style);
      return;
    }
    case ServerMsg::SetControlStyle: {
      const std::string style = reader.ReadString(64);
      if (reader.ok()) game_->SetLocalControlStyle(style);
      return;
    }
    case ServerMsg::ResourceCount:
      OnResourceCount(reader);
      return;
    case ServerMsg::FightStart: {
      const uint16_t player = reader.ReadU16();
      if (!reader.ok()) return;
      game_->StartRemoteMelee(player);
      EmitLocalEvent("fightStart", {Number(player), ScriptValue(false)});
      return;
    }
    case ServerMsg::EntityNative:
      OnEntityNative(reader);
      return;
    case ServerMsg::ServerClock: {
      const uint64_t milliseconds = reader.ReadU64();
      if (reader.ok()) game_->SetServerClock(milliseconds);
      return;
    }
    case ServerMsg::TrafficRole: {
      const bool ours = reader.ReadU8() != 0;
      if (!reader.ok()) return;
      trafficRole_ = ours;
      game_->SetTrafficRole(ours);
      return;
    }
    case ServerMsg::MeleeAction: {
      const uint16_t attacker = reader.ReadU16();
      const uint8_t action = reader.ReadU8();
      const float value = reader.ReadF32();
      const uint16_t target = reader.ReadU16();
      if (!reader.ok() || IsOwnId(attacker)) return;
      game_->PlayRemoteMeleeAction(attacker, action, value, IsOwnId(target) ? kLocalPlayerTarget : target);
      return;
    }
    case ServerMsg::Presence:
      OnPresence(reader);
      return;
    case ServerMsg::BlipSet: {
      const uint16_t blip = reader.ReadU16();
      BlipData data;
      data.position = ReadVec3(reader);
      data.icon = reader.ReadU8();
      data.style = reader.ReadU8();
      data.kind = reader.ReadU8();
      data.target = reader.ReadI32();
      if (reader.ok() && data.kind <= 2) serverBlips_[blip] = data;
      return;
    }
    case ServerMsg::BlipRemove: {
      const uint16_t blip = reader.ReadU16();
      if (reader.ok()) serverBlips_.erase(blip);
      return;
    }
    case ServerMsg::Shot: {
      const uint16_t shooter = reader.ReadU16();
      const Vec3 from = ReadVec3(reader);
      const Vec3 to = ReadVec3(reader);
      if (reader.ok() && !IsOwnId(shooter)) game_->PlayRemoteShot(shooter, from, to);
      return;
    }
    case ServerMsg::ResourceStop: {
      const std::string name = reader.ReadString(64);
      if (!reader.ok()) return;
      LogFormat("[client] the server stopped resource {}", name);
      pendingResources_.erase(name);
      if (listener_ != nullptr) listener_->OnResourceStop(name);
      return;
    }
    case ServerMsg::AdoptTrafficCar: {
      const uint32_t trafficCar = reader.ReadU32();
      const uint16_t vehicle = reader.ReadU16();
      if (reader.ok()) game_->AdoptTrafficCar(trafficCar, vehicle);
      return;
    }
    case ServerMsg::DropTrafficCar: {
      const uint32_t trafficCar = reader.ReadU32();
      if (reader.ok()) game_->DropTrafficCar(trafficCar);
      return;
    }
    case ServerMsg::ResourceFile:
      OnResourceFile(reader);
      return;
    case ServerMsg::ObjectSpawn: {
      const uint16_t object = reader.ReadU16();
      const std::string model = reader.ReadString(128);
      const Vec3 position = ReadVec3(reader);
      const Quat rotation = ReadQuat(reader);
      if (reader.ok() && spawnedObjects_.insert(object).second) game_->SpawnObject(object, model, position, rotation);
      return;
    }
    case ServerMsg::ObjectDespawn: {
      const uint16_t object = reader.ReadU16();
      if (reader.ok() && spawnedObjects_.erase(object) != 0) game_->DespawnObject(object);
      return;
    }
    case ServerMsg::ObjectMove: {
      const uint16_t object = reader.ReadU16();
      const Vec3 position = ReadVec3(reader);
      const Quat rotation = ReadQuat(reader);
      if (reader.ok() && spawnedObjects_.count(object) != 0) game_->MoveObject(object, position, rotation);
      return;
    }
  }
  LogFormat("[client] unknown packet {}", id);
}

void NetClient::OnWelcome(ByteReader& reader) {
  const uint16_t id = reader.ReadU16();
  WorldSettings world;
  world.season = reader.ReadU8() == 2 ? 2 : 1;
  world.traffic = reader.ReadU8() != 0;
  world.police = reader.ReadU8() != 0;
  world.weather = reader.ReadString(64);
  world.showNames = reader.ReadU8() != 0;
  world.showHealthBars = reader.ReadU8() != 0;
  world.movementLimit = reader.ReadU8() != 0;
  if (!reader.ok()) return;
  world_ = world;
  game_->ApplyWorldSettings(world_);
  ownId_ = id;
  // An earlier connection's outage and the free ride end here.
  DropLocalGameEvents(*game_);
  state_ = ConnectionState::Joined;
  rejectionText_.clear();
  rejected_ = false;
  sendGrid_.Start(Now());
  LogFormat("[client] joined the server, my id is {}", id);
}

void NetClient::OnReject(ByteReader& reader) {
  // The reason counts even when it does not read; the rejection itself stands either way.
  const std::string reason = reader.ReadString(256);
  LogFormat("[client] server rejected us: {}", reason);
  rejectionText_ = reason;
  rejected_ = true;
}

void NetClient::OnPlayerJoined(ByteReader& reader) {
  const uint16_t id = reader.ReadU16();
  const std::string name = reader.ReadString(24);
  if (!reader.ok()) return;
  if (id < kFirstServerCharacterId) LogFormat("[client] {} joined (id {})", name, id);
  game_->SetRemoteSkin(id, "");
  remotePlayers_[id].name = name;
}

void NetClient::OnPlayerLeft(ByteReader& reader) {
  const uint16_t id = reader.ReadU16();
  if (!reader.ok()) return;
  auto found = remotePlayers_.find(id);
  if (found == remotePlayers_.end()) return;
  if (id < kFirstServerCharacterId) LogFormat("[client] {} left (id {})", found->second.name, id);
  if (found->second.streamedIn) {
    game_->DespawnRemotePlayer(id);
    if (id < kFirstServerCharacterId) EmitLocalEvent("playerStreamOut", {Number(id)});
  }
  remotePlayers_.erase(id);
}

void NetClient::OnPlayerStates(ByteReader& reader) {
  const uint16_t count = reader.ReadU16();
  for (uint32_t i = 0; i < count && reader.ok(); ++i) {
    const uint16_t id = reader.ReadU16();
    const PlayerStateData state = ReadQuantisedPlayerState(reader);
    if (!reader.ok()) return;
    if (IsOwnId(id)) continue;
    auto found = remotePlayers_.find(id);
    if (found == remotePlayers_.end()) continue;
    RemotePlayerEntry& entry = found->second;
    entry.health = state.health;
    if (entry.streamedIn) {
      game_->UpdateRemotePlayer(id, state);
      continue;
    }
    game_->SpawnRemotePlayer(id, entry.name, state);
    entry.streamedIn = true;
    if (id < kFirstServerCharacterId) EmitLocalEvent("playerStreamIn", {Number(id), ScriptValue(entry.name)});
  }
}

void NetClient::OnPlayersStreamOut(ByteReader& reader) {
  const uint16_t count = reader.ReadU16();
  for (uint32_t i = 0; i < count && reader.ok(); ++i) {
    const uint16_t id = reader.ReadU16();
    if (!reader.ok()) return;
    auto found = remotePlayers_.find(id);
    if (found == remotePlayers_.end() || !found->second.streamedIn) continue;
    game_->DespawnRemotePlayer(id);
    found->second.streamedIn = false;
    if (id < kFirstServerCharacterId) EmitLocalEvent("playerStreamOut", {Number(id)});
  }
}

void NetClient::OnResourceCount(ByteReader& reader) {
  const uint16_t count = reader.ReadU16();
  const uint32_t total = reader.ReadU32();
  if (!reader.ok()) return;
  progress_ = ResourceProgress{true, 0, count, 0, total};
  startedResources_.clear();
  countedBytes_ = 0;
  receivedBaseline_ = host_ != nullptr ? host_->totalReceivedData : 0;
  LogFormat("[client] the server sends {} resource(s), {} KB", count, total / 1024);
}

void NetClient::OnEntityNative(ByteReader& reader) {
  const uint8_t kind = reader.ReadU8();
  const uint32_t id = reader.ReadU32();
  const std::string key = reader.ReadString(64);
  const std::string function = reader.ReadString(64);
  const ScriptValues values = ReadScriptValueList(reader);
  if (!reader.ok()) return;
  std::string target;
  if (kind == 0) {
    target = fmt::format("vehicle:{}", id);
  } else if (ownId_ && *ownId_ == id) {
    target = "player";
  } else {
    target = fmt::format("ped:{}", id);
  }
  // Key and function stay data all the way down; the native-call layer checks them.
  game_->SetEntityNative(target, key, function, values);
}

void NetClient::OnPresence(ByteReader& reader) {
  DiscordActivity activity;
  activity.applicationId = reader.ReadString(32);
  activity.details = reader.ReadString(128);
  activity.state = reader.ReadString(128);
  activity.largeImage = reader.ReadString(256);
  activity.largeText = reader.ReadString(128);
  activity.smallImage = reader.ReadString(256);
  activity.smallText = reader.ReadString(128);
  const uint8_t buttons = reader.ReadU8();
  for (uint8_t i = 0; i < buttons && i < 2; ++i) {
    DiscordButton button;
    button.label = reader.ReadString(32);
    button.url = reader.ReadString(256);
    activity.buttons.push_back(std::move(button));
  }
  if (!reader.ok()) return;
  if (presenceStart_ == 0) presenceStart_ = UnixNow();
  activity.start = presenceStart_;
  if (activity.largeImage.empty()) activity.largeImage = "logo";
  const std::string& domain = options_.webDomain;
  bool linksSite = false;
  for (const DiscordButton& button : activity.buttons) {
    if (button.url.find(domain) != std::string::npos) linksSite = true;
  }
  if (activity.buttons.size() < 2 && !linksSite) {
    activity.buttons.push_back(DiscordButton{domain, fmt::format("https://{}/", domain)});
  }
  if (presence_ == nullptr) return;
  if (activity.applicationId.empty()) {
    presence_->ClearActivity();
  } else {
    presence_->SetActivity(activity);
  }
}

void NetClient::SendChat(const std::string& text) {
  if (state_ != ConnectionState::Joined || text.empty()) return;
  ByteWriter message;
  message.PutU8(static_cast<uint8_t>(ClientMsg::Chat));
  // Cut on a character boundary so the server never gets half a character.
  WriteCutString(message, text, 255);
  Send(message, kReliableChannel);
}

void NetClient::SendScriptEvent(const std::string& resource, const std::string& event,
                                const std::vector<ScriptValue>& values) {
  if (state_ != ConnectionState::Joined) return;
  ByteWriter message;
  message.PutU8(static_cast<uint8_t>(ClientMsg::ScriptEvent));
  if (!WriteWholeString(message, resource) || !WriteWholeString(message, event) ||
      !WriteScriptValueList(message, values)) {
    LogFormat("[client] script event {} of {} is too large to send", CutUtf8(event, 64), CutUtf8(resource, 64));
    return;
  }
  Send(message, kReliableChannel);
}

}  // namespace qor::client
