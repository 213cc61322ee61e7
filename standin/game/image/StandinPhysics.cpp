// The stand-in's physics: flat ground and the local player's body, the game's ray function over them, and the
// rays the game casts itself every tick with its own ray context.
// The ray function reads a ray record {origin, pad, unit direction, pad} and fills a hit record {position, pad,
// normal, pad, distance}; it gives 1 on a hit and 0 on none.

#include <cmath>
#include <cstring>

#include "standin/game/image/StandinGame.h"
#include "standin/game/image/StandinOffsets.h"

namespace qor::standin {
namespace {

constexpr float kBodyRadius = 0.35f;
constexpr float kBodyHeight = 1.8f;

// The game's own rays go unlogged: there is one every tick.
bool g_ownRay = false;

uintptr_t SPhysicsRay(uint8_t* context, const float* ray, int kind, float* hit, int a, float length, int b, int c,
                      int d) {
  StandinGame& game = Game();
  game.Expect(game.IsRayContext(context), "physics ray without a ray context");
  game.Expect(ray != nullptr && hit != nullptr && kind == 3 && a == -1 && b == -1 && c == 0 && d == 0,
              "physics ray arguments");
  game.Expect(std::isfinite(length) && length >= 0, "physics ray length");
  const float* o = ray;
  const float* dir = ray + 4;
  const float dirLength = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
  game.Expect(std::isfinite(o[0] + o[1] + o[2]) && std::fabs(dirLength - 1) < 1e-3f, "physics ray direction");

  float where[3] = {0, 0, 0};
  float normal[3] = {0, 0, 1};
  float distance = -1;
  // A ray that starts inside the local player's body hits it where it starts.
  if (void* player = game.Player()) {
    float p[3];
    StandinGame::Position(static_cast<uint8_t*>(player), p);
    if (std::hypot(o[0] - p[0], o[1] - p[1]) < kBodyRadius && o[2] >= p[2] && o[2] <= p[2] + kBodyHeight) {
      std::memcpy(where, o, sizeof where);
      distance = 0;
    }
  }
  if (distance < 0 && dir[2] < 0 && o[2] >= game.groundHeight) {
    const float t = (game.groundHeight - o[2]) / dir[2];
    if (t <= length) {
      for (int i = 0; i < 3; ++i) where[i] = o[i] + dir[i] * t;
      where[2] = game.groundHeight;
      distance = t;
    }
  }
  if (distance < 0) return 0;
  std::memcpy(hit, where, 12);
  std::memcpy(hit + 4, normal, 12);
  hit[8] = distance;
  if (!g_ownRay)
    game.Log("physics ray hits at " + std::to_string(static_cast<int>(std::lround(distance * 100))) + " cm");
  return 1;
}

}  // namespace

void StandinGame::BuildPhysics() {
  // The vtable's own slots are never called; only the context's first word tells what it is.
  rayContext = Allocate(0x40);
  At<uintptr_t>(rayContext, 0) = Base() + kRayContextVtable;
  PutStub(kPhysicsRay, reinterpret_cast<const void*>(&SPhysicsRay));
}

bool StandinGame::IsRayContext(const void* p) const { return p != nullptr && p == rayContext; }

void StandinGame::CastOwnRays() {
  if (player == nullptr || rayContext == nullptr) return;
  float p[3];
  Position(player, p);
  // The game looks at the ground under the player's feet from its head, through its own (hookable) address.
  const float ray[8] = {p[0], p[1], p[2] + 1.7f, 0, 0, 0, -1, 0};
  float hit[12];
  g_ownRay = true;
  reinterpret_cast<uintptr_t (*)(void*, const float*, int, float*, int, float, int, int, int)>(image + kPhysicsRay)(
      rayContext, ray, 3, hit, -1, 5.0f, -1, 0, 0);
  g_ownRay = false;
}

}  // namespace qor::standin
