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

}  // namespace qor::client
