// Operations whose work comes with later parts of the bridge and the runtime.
// Each does nothing: queries give their empty value, and none logs.

#include "client/game/GameDE.h"

namespace qor::client {

void GameDE::SetLocalSkin(const std::string&) {}
void GameDE::SetRemoteSkin(uint16_t, const std::string&) {}
void GameDE::SetLocalPosition(const Vec3&, float) {}
void GameDE::SetLocalHealth(float) {}
void GameDE::KillLocalPlayer() {}
void GameDE::RespawnLocalPlayer(const Vec3&, float, float) {}
void GameDE::SetDamageRules(bool, bool) {}
void GameDE::GiveLocalWeapon(int32_t, int32_t) {}
void GameDE::RemoveLocalWeapon(int32_t) {}
void GameDE::SetLocalWeaponInHand(int32_t) {}
void GameDE::SetLocalOption(PlayerOption, int32_t) {}
void GameDE::SetScriptHudHidden(uint32_t) {}
void GameDE::PutLocalInVehicle(uint16_t, int32_t, bool) {}
void GameDE::PlayLocalAnimation(const std::string&, bool) {}
void GameDE::SetLocalWalkStyle(const std::string&) {}
void GameDE::SetRemoteWalkStyle(uint16_t, const std::string&) {}
void GameDE::SyncBlips(std::map<uint32_t, BlipData>) {}
void GameDE::SetEntityNative(const std::string&, const std::string&, const std::string&,
                             const std::vector<ScriptValue>&) {}
void GameDE::Raycast(const Vec3&, const Vec3&, std::function<void(std::optional<RayHit>)>) {}
void GameDE::CallNative(const std::string&, const std::string&, const std::vector<ScriptValue>&,
                        std::function<void(bool, std::string)>) {}
void GameDE::SetCameraOnPlayer(const Vec3&, const Vec3&, float) {}
void GameDE::ResetCamera() {}
void GameDE::SpawnObject(uint16_t, const std::string&, const Vec3&, const Quat&) {}
void GameDE::MoveObject(uint16_t, const Vec3&, const Quat&) {}
void GameDE::DespawnObject(uint16_t) {}

}  // namespace qor::client
