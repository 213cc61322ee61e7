#include "tests/net/fakes/RecordingGame.h"

#include <fmt/format.h>

namespace qor::test {
namespace {

std::string V(const Vec3& v) { return fmt::format("({},{},{})", v.x, v.y, v.z); }
// Six digits, for values computed by trigonometry, whose last bits differ between C runtimes.
std::string G(const Vec3& v) { return fmt::format("({:g},{:g},{:g})", v.x, v.y, v.z); }
std::string Q(const Quat& q) { return fmt::format("({},{},{},{})", q.x, q.y, q.z, q.w); }
std::string P(const PlayerStateData& s) {
  return fmt::format("{} h{} m{} v{} s{} hp{} w{} a{} {}", V(s.position), s.heading, s.moveState, s.vehicle, s.seat,
                     s.health, s.weapon, s.aiming ? 1 : 0, V(s.aimPoint));
}
std::string Veh(const VehicleStateData& s) {
  return fmt::format("{} {} {} e({},{},{},{}) f{}", V(s.position), Q(s.rotation), V(s.velocity), s.engine[0],
                     s.engine[1], s.engine[2], s.engine[3], s.flags);
}

std::string Describe(const ScriptValue& value) {
  switch (value.index()) {
    case 1:
      return value.AsBool() ? "true" : "false";
    case 2:
      return fmt::format("{}", value.AsNumber());
    case 3:
      return fmt::format("\"{}\"", value.AsString());
    case 4: {
      std::string text = "{";
      for (const auto& [key, item] : value.AsTable()) {
        if (text.size() > 1) text += ",";
        text += Describe(key) + "=" + Describe(item);
      }
      return text + "}";
    }
    default:
      return "nil";
  }
}

}  // namespace

std::string DescribeValues(const std::vector<ScriptValue>& values) {
  std::string text = "[";
  for (size_t i = 0; i < values.size(); ++i) text += (i ? "," : "") + Describe(values[i]);
  return text + "]";
}

void RecordingGame::ApplyWorldSettings(const WorldSettings& s) {
  calls.push_back(fmt::format("ApplyWorldSettings season{} traffic{} police{} '{}' names{} bars{} limit{}", s.season,
                              s.traffic, s.police, s.weather, s.showNames, s.showHealthBars, s.movementLimit));
}
void RecordingGame::SetLocalSkin(const std::string& m) { calls.push_back("SetLocalSkin " + m); }
void RecordingGame::SetRemoteSkin(uint16_t p, const std::string& m) {
  calls.push_back(fmt::format("SetRemoteSkin {} '{}'", p, m));
}
void RecordingGame::SetLocalPosition(const Vec3& p, float h) {
  calls.push_back(fmt::format("SetLocalPosition {} {}", V(p), h));
}
void RecordingGame::SetLocalMoney(int32_t d) { calls.push_back(fmt::format("SetLocalMoney {}", d)); }
void RecordingGame::SetServerClock(uint64_t ms) { calls.push_back(fmt::format("SetServerClock {}", ms)); }
void RecordingGame::SetTrafficRole(bool o) { calls.push_back(fmt::format("SetTrafficRole {}", o)); }
void RecordingGame::SetLocalHealth(float p) { calls.push_back(fmt::format("SetLocalHealth {}", p)); }
void RecordingGame::KillLocalPlayer() { calls.push_back("KillLocalPlayer"); }
void RecordingGame::RespawnLocalPlayer(const Vec3& p, float h, float hp) {
  calls.push_back(fmt::format("RespawnLocalPlayer {} {} {}", V(p), h, hp));
}
void RecordingGame::SetDamageRules(bool i, bool r) { calls.push_back(fmt::format("SetDamageRules {} {}", i, r)); }
void RecordingGame::GiveLocalWeapon(int32_t w, int32_t a) {
  calls.push_back(fmt::format("GiveLocalWeapon {} {}", w, a));
}
void RecordingGame::RemoveLocalWeapon(int32_t w) { calls.push_back(fmt::format("RemoveLocalWeapon {}", w)); }
void RecordingGame::SetLocalWeaponInHand(int32_t w) { calls.push_back(fmt::format("SetLocalWeaponInHand {}", w)); }
void RecordingGame::SetLocalOption(PlayerOption o, int32_t v) {
  calls.push_back(fmt::format("SetLocalOption {} {}", static_cast<int>(o), v));
}
void RecordingGame::SetScriptHudHidden(uint32_t m) { calls.push_back(fmt::format("SetScriptHudHidden {}", m)); }
void RecordingGame::PutLocalInVehicle(uint16_t v, int32_t s, bool a) {
  calls.push_back(fmt::format("PutLocalInVehicle {} {} {}", v, s, a));
}
void RecordingGame::PlayLocalAnimation(const std::string& n, bool l) {
  calls.push_back(fmt::format("PlayLocalAnimation {} {}", n, l));
}
void RecordingGame::PlayRemoteAnimation(uint16_t p, const std::string& n, bool l) {
  calls.push_back(fmt::format("PlayRemoteAnimation {} {} {}", p, n, l));
}
void RecordingGame::SetLocalWalkStyle(const std::string& s) { calls.push_back("SetLocalWalkStyle " + s); }
void RecordingGame::SetRemoteWalkStyle(uint16_t p, const std::string& s) {
  calls.push_back(fmt::format("SetRemoteWalkStyle {} {}", p, s));
}
void RecordingGame::SetLocalControlStyle(const std::string& s) { calls.push_back("SetLocalControlStyle " + s); }
void RecordingGame::StartRemoteMelee(uint16_t p) { calls.push_back(fmt::format("StartRemoteMelee {}", p)); }
void RecordingGame::AdoptTrafficCar(uint32_t t, uint16_t v) {
  calls.push_back(fmt::format("AdoptTrafficCar {} {}", t, v));
}
void RecordingGame::DropTrafficCar(uint32_t t) { calls.push_back(fmt::format("DropTrafficCar {}", t)); }
void RecordingGame::PlayRemoteMeleeAction(uint16_t a, uint8_t act, float v, uint32_t t) {
  calls.push_back(fmt::format("PlayRemoteMeleeAction {} {} {} {}", a, act, v, t));
}
void RecordingGame::SyncBlips(std::map<uint32_t, BlipData> blips) {
  std::string text = "SyncBlips";
  for (const auto& [id, b] : blips) {
    text += fmt::format(" {}:{}/{}/{}/{}/{}", id, V(b.position), b.icon, b.style, b.kind, b.target);
  }
  calls.push_back(text);
}
void RecordingGame::PlayRemoteShot(uint16_t s, const Vec3& f, const Vec3& t) {
  calls.push_back(fmt::format("PlayRemoteShot {} {} {}", s, V(f), V(t)));
}
void RecordingGame::SetEntityNative(const std::string& target, const std::string& key, const std::string& function,
                                    const std::vector<ScriptValue>& arguments) {
  calls.push_back(fmt::format("SetEntityNative {} {} {} {}", target, key, function, DescribeValues(arguments)));
}
void RecordingGame::Raycast(const Vec3&, const Vec3&, std::function<void(std::optional<RayHit>)> done) {
  rays.push_back(std::move(done));
}
void RecordingGame::CallNative(const std::string& target, const std::string& function,
                               const std::vector<ScriptValue>& arguments,
                               std::function<void(bool, std::string)> reply) {
  natives.push_back({target, function, arguments, std::move(reply)});
}
void RecordingGame::SetCameraOnPlayer(const Vec3& p, const Vec3& t, float time) {
  calls.push_back(fmt::format("SetCameraOnPlayer {} {} {:g}", G(p), G(t), time));
}
void RecordingGame::ResetCamera() { calls.push_back("ResetCamera"); }
void RecordingGame::SpawnRemotePlayer(uint16_t p, const std::string& n, const PlayerStateData& s) {
  characters[p] = s.position;
  calls.push_back(fmt::format("SpawnRemotePlayer {} {} {}", p, n, P(s)));
}
void RecordingGame::UpdateRemotePlayer(uint16_t p, const PlayerStateData& s) {
  calls.push_back(fmt::format("UpdateRemotePlayer {} {}", p, P(s)));
}
void RecordingGame::DespawnRemotePlayer(uint16_t p) { calls.push_back(fmt::format("DespawnRemotePlayer {}", p)); }
void RecordingGame::SpawnVehicle(uint16_t v, const std::string& m, const VehicleStateData& s) {
  calls.push_back(fmt::format("SpawnVehicle {} {} {}", v, m, Veh(s)));
}
void RecordingGame::UpdateVehicle(uint16_t v, const VehicleStateData& s) {
  calls.push_back(fmt::format("UpdateVehicle {} {}", v, Veh(s)));
}
void RecordingGame::DespawnVehicle(uint16_t v) { calls.push_back(fmt::format("DespawnVehicle {}", v)); }
void RecordingGame::SpawnObject(uint16_t o, const std::string& m, const Vec3& p, const Quat& r) {
  calls.push_back(fmt::format("SpawnObject {} {} {} {}", o, m, V(p), Q(r)));
}
void RecordingGame::MoveObject(uint16_t o, const Vec3& p, const Quat& r) {
  calls.push_back(fmt::format("MoveObject {} {} {}", o, V(p), Q(r)));
}
void RecordingGame::DespawnObject(uint16_t o) { calls.push_back(fmt::format("DespawnObject {}", o)); }
std::optional<Vec3> RecordingGame::GetRemotePlayerPosition(uint16_t player) {
  const auto found = characters.find(player);
  return found == characters.end() ? std::nullopt : std::optional<Vec3>(found->second);
}
bool RecordingGame::GetCamera(CameraData& out) {
  if (camera) out = *camera;
  return camera.has_value();
}

void RecordingListener::OnResourceStart(const std::string& r, const std::vector<File>& files) {
  if (out_) out_->push_back(fmt::format("OnResourceStart {} {}", r, files.size()));
}
void RecordingListener::OnResourceStop(const std::string& r) {
  if (out_) out_->push_back("OnResourceStop " + r);
}
void RecordingListener::OnServerEvent(const std::string& r, const std::string& e, const std::vector<ScriptValue>& a) {
  if (out_) out_->push_back(fmt::format("OnServerEvent {} {} {}", r, e, DescribeValues(a)));
}
void RecordingListener::OnStopAll() {
  if (out_) out_->push_back("OnStopAll");
}
void RecordingListener::OnLocalEvent(const std::string& e, const std::vector<ScriptValue>& a) {
  if (out_) out_->push_back(fmt::format("OnLocalEvent {} {}", e, DescribeValues(a)));
}

void RecordingPresence::SetActivity(const DiscordActivity& a) {
  last = a;
  std::string buttons;
  for (const auto& b : a.buttons) buttons += fmt::format(" [{}|{}]", b.label, b.url);
  if (out_) {
    out_->push_back(fmt::format("SetActivity {} '{}' '{}' {} {} {} {} start{}{}", a.applicationId, a.details, a.state,
                                a.largeImage, a.largeText, a.smallImage, a.smallText, a.start, buttons));
  }
}
void RecordingPresence::ClearActivity() {
  if (out_) out_->push_back("ClearActivity");
}

}  // namespace qor::test
