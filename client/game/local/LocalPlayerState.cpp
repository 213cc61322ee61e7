// GameDE's read of the local player's sync state: guarded reads only, defaults where a read fails.

#include "client/game/GameDE.h"
#include "client/game/engine/CharacterAccess.h"
#include "client/game/engine/EngineAccess.h"
#include "client/game/engine/GameBase.h"
#include "client/game/engine/GameLayout.h"
#include "client/game/engine/GameOffsets.h"
#include "client/game/local/LocalPlayerStateRules.h"

namespace qor::client {
namespace {

uintptr_t At(void* object, uintptr_t offset) { return reinterpret_cast<uintptr_t>(object) + offset; }

bool ReadMainCamera(LocalPlayerReads& reads) {
  const uintptr_t holder = ReadPtrOrNull(GameBase() + offsets::kMainCameraHolder);
  const uintptr_t camera = holder != 0 ? ReadPtrOrNull(holder + layout::cameraManager::kCamera) : 0;
  return camera != 0 && SafeRead48(camera + layout::camera::kMatrix, reads.camera) &&
         SafeRead32(camera + layout::camera::kFieldOfView, &reads.fieldOfView) &&
         SafeRead32(camera + layout::camera::kAspect, &reads.aspect);
}

}  // namespace

PlayerStateData GameDE::GetLocalPlayerState() {
  LocalPlayerReads reads;
  void* character = LocalPlayerEntity();
  reads.character = character != nullptr;
  if (!reads.character) return BuildLocalPlayerState(reads);
  void* car = reinterpret_cast<void*>(ReadPtrOrNull(At(character, layout::character::kCar)));
  reads.inCar = car != nullptr;
  reads.matrixRead = ReadEntityMatrix(reads.inCar ? car : character, reads.matrix);
  if (!reads.matrixRead) return BuildLocalPlayerState(reads);
  uint8_t moveState = 0;
  if (SafeRead8(At(character, layout::character::kMoveState), moveState)) reads.moveState = moveState;
  float raw = 0;
  if (SafeRead32(At(character, layout::character::kHealth), &raw)) reads.rawHealth = raw;
  reads.weapon = static_cast<int32_t>(GetSelectedWeapon(character));
  const uintptr_t inventory = ReadPtrOrNull(At(character, layout::character::kInventory));
  uint8_t aimByte = 0;
  reads.aimingBit = inventory != 0 && SafeRead8(inventory + layout::inventory::kAiming, aimByte) && (aimByte & 2) != 0;
  if (WantsAimPoint(reads.weapon, reads.aimingBit)) reads.cameraRead = ReadMainCamera(reads);
  reads.seat = vehicles->LocalSeat();
  if (reads.inCar) reads.syncedVehicle = vehicles->IdOf(car);
  return BuildLocalPlayerState(reads);
}

}  // namespace qor::client
