// GameDE's local player operations: LocalPlayer checks them and does them on the logic thread.

#include "client/game/GameDE.h"
#include "client/game/local/LocalPlayer.h"

namespace qor::client {

void GameDE::SetLocalSkin(const std::string& model) { local->SetSkin(model); }

void GameDE::SetLocalPosition(const Vec3& position, float heading) { local->SetPosition(position, heading); }
void GameDE::SetLocalHealth(float percent) { local->SetHealth(percent); }
void GameDE::KillLocalPlayer() { local->Kill(); }
void GameDE::RespawnLocalPlayer(const Vec3& position, float heading, float health) {
  local->Respawn(position, heading, health);
}
void GameDE::SetDamageRules(bool invincible, bool regenerates) { local->SetDamageRules(invincible, regenerates); }
void GameDE::GiveLocalWeapon(int32_t weapon, int32_t ammunition) { local->GiveWeapon(weapon, ammunition); }
void GameDE::RemoveLocalWeapon(int32_t weapon) { local->RemoveWeapon(weapon); }
void GameDE::SetLocalWeaponInHand(int32_t weapon) { local->SetWeaponInHand(weapon); }
void GameDE::SetLocalOption(PlayerOption option, int32_t value) { local->SetOption(option, value); }
void GameDE::SetScriptHudHidden(uint32_t hudMask) { local->SetScriptHudHidden(hudMask); }
void GameDE::PutLocalInVehicle(uint16_t vehicle, int32_t seat, bool animated) {
  local->PutInVehicle(vehicle, seat, animated);
}
void GameDE::PlayLocalAnimation(const std::string& animation, bool loop) { local->PlayAnimation(animation, loop); }
void GameDE::SetLocalWalkStyle(const std::string& style) { local->SetWalkStyle(style); }
void GameDE::SetRemoteWalkStyle(uint16_t player, const std::string& style) { local->SetRemoteWalkStyle(player, style); }
void GameDE::SetLocalControlStyle(const std::string& style) { local->SetControlStyle(style); }

}  // namespace qor::client
