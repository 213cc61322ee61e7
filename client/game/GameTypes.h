#pragma once
// Records that cross IGame; their wire forms belong to the protocol.

#include <cstdint>
#include <string>

namespace qor {

struct Vec3 {
  float x = 0, y = 0, z = 0;
};

// The game's handle of what it runs for the bridge (an animation, a fade): two machine words, zero meaning none.
struct GameHandle {
  uintptr_t words[2] = {0, 0};
  bool IsSet() const { return words[0] != 0 || words[1] != 0; }
};

struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
};

struct PlayerStateData {
  Vec3 position;
  float heading = 0;          // radians
  uint8_t moveState = 3;      // 0 walk, 1 run, 2 sprint, 3 standing
  uint16_t vehicle = 0xFFFF;  // synced vehicle id, 0xFFFF none
  uint8_t seat = 0;
  float health = 100;  // percent
  uint8_t weapon = 0;
  bool aiming = false;
  Vec3 aimPoint;  // valid while aiming
};

struct VehicleStateData {
  Vec3 position;
  Quat rotation;
  Vec3 velocity;
  float engine[4] = {0, 0, 0, 0};
  uint8_t flags = 0;
};

struct WorldSettings {
  uint8_t season = 0;  // 2 winter, any other value summer
  bool traffic = false;
  bool police = false;
  std::string weather;
  bool showNames = false;
  bool showHealthBars = false;
  bool movementLimit = false;
};

struct BlipData {
  Vec3 position;
  uint8_t icon = 0;
  uint8_t style = 0;
  uint8_t kind = 0;  // 0 fixed position, 1 on a player, 2 on a vehicle
  int32_t target = 0;
};

enum class PlayerOption : uint8_t {
  UnlimitedAmmo = 1,
  Freeze = 2,
  ShowHud = 4,
  ScreenFade = 5,
  HiddenHudMask = 6,
};

struct CameraData {
  Vec3 position;
  Vec3 right;
  Vec3 forward;
  Vec3 up;
  float tanHalfFov = 0;  // horizontal
  float tanHalfFovOverAspect = 0;
};

enum class DamageKind : uint8_t { Other = 0, Melee = 4, Vehicle = 12, Fall = 21 };

struct LocalDamageData {
  float damage = 0;  // percent of full health
  uint8_t kind = 0;  // DamageKind
  uint16_t attacker = 0xFFFF;
  bool died = false;
};

struct RemoteHitData {
  uint16_t player = 0;
  float damage = 0;
  uint8_t kind = 0;
};

struct MeleeActionData {
  uint8_t action = 0;
  float value = 0;
  uint16_t target = 0xFFFF;
};

struct ShotData {
  Vec3 from;
  Vec3 to;
};

struct VehicleSeatsData {
  uint16_t vehicle = 0;
  uint16_t seats = 0;
};

struct TrafficCarData {
  uint32_t id = 0;    // the car's address, high 32 bits xor low 32 bits
  std::string model;  // lower case
  uint8_t colour1 = 0;
  uint8_t colour2 = 0;
  VehicleStateData state;
};

struct TrafficPedData {
  uint32_t id = 0;
  std::string model;
  PlayerStateData state;
  uint32_t car = 0;  // traffic car id or 0
  std::string animation;
  uint8_t animationFlag = 0;
  int32_t animationSequence = 0;
  int16_t item1 = -1;
  int16_t item2 = -1;
  std::string walkStyle;
};

}  // namespace qor
