// keys, hud and camera.

#include <array>
#include <cmath>
#include <string_view>

#include "client/game/IGame.h"
#include "client/scripts/KeyNames.h"
#include "client/scripts/ScreenProjection.h"
#include "client/scripts/ScriptApi.h"
#include "shared/Log.h"

namespace qor::client {
namespace {

using Resource = ClientScripts::Resource;

int AddKeyHandler(lua_State* L, Resource& resource, std::map<int, std::vector<Handler>>& map, const char* what) {
  const std::string name(CheckString(L, 1));
  CheckFunction(L, 2);
  const int code = KeyNameToVirtualKey(name);
  if (code == 0) {
    LogFormat("[script:{}] {}: unknown key '{}'", resource.name, what, name);
    return 0;
  }
  map[code].push_back(MakeHandler(L, 2));
  return 0;
}

int KeysOn(lua_State* L, Resource& resource) { return AddKeyHandler(L, resource, resource.keyDownHandlers, "keys.on"); }

int KeysOnUp(lua_State* L, Resource& resource) {
  return AddKeyHandler(L, resource, resource.keyUpHandlers, "keys.onUp");
}

int KeysIsDown(lua_State* L, Resource& resource) {
  const int code = KeyNameToVirtualKey(std::string(CheckString(L, 1)));
  lua_pushboolean(L, resource.host->keysActive() && code != 0 && resource.host->environment().keyDown(code));
  return 1;
}

struct HudPart {
  std::string_view name;
  uint32_t bit;
};
constexpr std::array<HudPart, 11> kHudParts{{{"radar", 1},
                                             {"money", 2},
                                             {"speedometer", 4},
                                             {"buttons", 8},
                                             {"messages", 16},
                                             {"info", 32},
                                             {"subtitles", 64},
                                             {"timer", 128},
                                             {"score", 256},
                                             {"respect", 512},
                                             {"lowHealthEffect", 1024}}};

uint32_t HudBit(std::string_view name) {
  for (const HudPart& part : kHudParts) {
    if (part.name == name) return part.bit;
  }
  return 0;
}

int HudSetVisible(lua_State* L, Resource& resource) {
  const std::string_view name = CheckString(L, 1);
  const bool visible = CheckBoolean(L, 2);
  const uint32_t bit = HudBit(name);
  if (bit == 0) {
    LogFormat("[script:{}] hud.setVisible: unknown part '{}'", resource.name, name);
    return 0;
  }
  ClientScripts& host = *resource.host;
  host.SetScriptHiddenHud(visible ? host.scriptHiddenHud() & ~bit : host.scriptHiddenHud() | bit);
  if (IGame* game = host.game()) game->SetScriptHudHidden(host.scriptHiddenHud());
  return 0;
}

int HudIsVisible(lua_State* L, Resource& resource) {
  lua_pushboolean(L, (resource.host->scriptHiddenHud() & HudBit(CheckString(L, 1))) == 0);
  return 1;
}

// Field `key` when it is a number, else element `element` when that is, else 0.
float VectorPart(lua_State* L, int table, const char* key, int element) {
  float value = 0;
  if (lua_getfield(L, table, key) == LUA_TNUMBER) {
    value = static_cast<float>(lua_tonumber(L, -1));
  } else if (lua_geti(L, table, element) == LUA_TNUMBER) {
    value = static_cast<float>(lua_tonumber(L, -1));
    lua_pop(L, 1);
  } else {
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return value;
}

Vec3 CheckVector(lua_State* L, int index) {
  luaL_checktype(L, index, LUA_TTABLE);
  return {VectorPart(L, index, "x", 1), VectorPart(L, index, "y", 2), VectorPart(L, index, "z", 3)};
}

float OptionalTime(lua_State* L, int index) {
  return lua_isnoneornil(L, index) ? 0.5f : static_cast<float>(CheckNumber(L, index));
}

int CameraAttachToPlayer(lua_State* L, Resource& resource) {
  const Vec3 offset = CheckVector(L, 1);
  const Vec3 target = CheckVector(L, 2);
  const float time = OptionalTime(L, 3);
  if (IGame* game = resource.host->game()) game->SetCameraOnPlayer(offset, target, time);
  return 0;
}

int CameraFocusPlayer(lua_State* L, Resource& resource) {
  float distance = 1.2f, height = 1.65f, side = 0, lookHeight = 1.6f, time = 0.5f;
  if (lua_type(L, 1) == LUA_TTABLE) {
    const std::pair<const char*, float*> options[] = {
        {"distance", &distance}, {"height", &height}, {"side", &side}, {"lookHeight", &lookHeight}, {"time", &time}};
    for (const auto& [key, value] : options) {
      if (lua_getfield(L, 1, key) == LUA_TNUMBER) *value = static_cast<float>(lua_tonumber(L, -1));
      lua_pop(L, 1);
    }
  }
  if (IGame* game = resource.host->game()) game->SetCameraOnPlayer({side, distance, height}, {0, 0, lookHeight}, time);
  return 0;
}

// A world point in the frame of a player at p facing heading h.
Vec3 PlayerFrame(const Vec3& q, const Vec3& p, float h) {
  const double dx = double{q.x} - p.x;
  const double dy = double{q.y} - p.y;
  return {static_cast<float>(dx * std::cos(h) + dy * std::sin(h)),
          static_cast<float>(dy * std::cos(h) - dx * std::sin(h)), q.z - p.z};
}

int CameraLookFrom(lua_State* L, Resource& resource) {
  const Vec3 position = CheckVector(L, 1);
  const Vec3 target = CheckVector(L, 2);
  const float time = OptionalTime(L, 3);
  IGame* game = resource.host->game();
  if (game == nullptr || !game->IsLocalPlayerInWorld()) return 0;
  const PlayerStateData state = game->GetLocalPlayerState();
  game->SetCameraOnPlayer(PlayerFrame(position, state.position, state.heading),
                          PlayerFrame(target, state.position, state.heading), time);
  return 0;
}

int CameraReset(lua_State*, Resource& resource) {
  if (IGame* game = resource.host->game()) game->ResetCamera();
  return 0;
}

bool Camera(Resource& resource, CameraData& camera) {
  IGame* game = resource.host->game();
  return game != nullptr && game->GetCamera(camera);
}

int PushNils(lua_State* L, int count) {
  for (int i = 0; i < count; ++i) lua_pushnil(L);
  return count;
}

int PushVector(lua_State* L, const Vec3& v) {
  lua_pushnumber(L, v.x);
  lua_pushnumber(L, v.y);
  lua_pushnumber(L, v.z);
  return 3;
}

int CameraWorldToScreen(lua_State* L, Resource& resource) {
  const Vec3 point{static_cast<float>(CheckNumber(L, 1)), static_cast<float>(CheckNumber(L, 2)),
                   static_cast<float>(CheckNumber(L, 3))};
  float width = 0, height = 0;
  CameraData camera;
  if (!OverlayDisplaySize(width, height) || !Camera(resource, camera)) return PushNils(L, 3);
  const auto screen = WorldToScreen(camera, point, width, height);
  if (!screen) return PushNils(L, 3);
  lua_pushnumber(L, screen->x);
  lua_pushnumber(L, screen->y);
  lua_pushnumber(L, screen->distance);
  return 3;
}

int CameraScreenToWorld(lua_State* L, Resource& resource) {
  const auto x = static_cast<float>(CheckNumber(L, 1));
  const auto y = static_cast<float>(CheckNumber(L, 2));
  const auto distance = lua_isnoneornil(L, 3) ? 1.0f : static_cast<float>(CheckNumber(L, 3));
  float width = 0, height = 0;
  OverlayDisplaySize(width, height);
  CameraData camera;
  if (!Camera(resource, camera)) return PushNils(L, 3);
  const auto world = ScreenToWorld(camera, x, y, distance, width, height);
  return world ? PushVector(L, *world) : PushNils(L, 3);
}

int CameraGetPosition(lua_State* L, Resource& resource) {
  CameraData camera;
  return Camera(resource, camera) ? PushVector(L, camera.position) : PushNils(L, 3);
}

int CameraGetDirection(lua_State* L, Resource& resource) {
  CameraData camera;
  return Camera(resource, camera) ? PushVector(L, camera.forward) : PushNils(L, 3);
}

}  // namespace

void RegisterKeysApi(Resource& resource) {
  RegisterApiTable(resource, "keys",
                   {{"on", ApiEntry<KeysOn>}, {"onUp", ApiEntry<KeysOnUp>}, {"isDown", ApiEntry<KeysIsDown>}});
}

void RegisterHudAndCameraApi(Resource& resource) {
  RegisterApiTable(resource, "hud", {{"setVisible", ApiEntry<HudSetVisible>}, {"isVisible", ApiEntry<HudIsVisible>}});
  RegisterApiTable(resource, "camera",
                   {{"attachToPlayer", ApiEntry<CameraAttachToPlayer>},
                    {"focusPlayer", ApiEntry<CameraFocusPlayer>},
                    {"lookFrom", ApiEntry<CameraLookFrom>},
                    {"reset", ApiEntry<CameraReset>},
                    {"worldToScreen", ApiEntry<CameraWorldToScreen>},
                    {"screenToWorld", ApiEntry<CameraScreenToWorld>},
                    {"getPosition", ApiEntry<CameraGetPosition>},
                    {"getDirection", ApiEntry<CameraGetDirection>}});
}

}  // namespace qor::client
