// players, npcs and player: read-only questions about the people in the session.

#include <cmath>
#include <map>

#include "client/game/IGame.h"
#include "client/net/NetClient.h"
#include "client/net/Protocol.h"
#include "client/scripts/ScriptApi.h"
#include "shared/AsciiText.h"

namespace qor::client {
namespace {

using Resource = ClientScripts::Resource;

std::map<uint16_t, std::string> Players(Resource& resource) {
  NetClient* net = resource.host->net();
  return net != nullptr ? net->GetPlayers() : std::map<uint16_t, std::string>{};
}

std::map<uint16_t, std::string> Npcs(Resource& resource) {
  NetClient* net = resource.host->net();
  return net != nullptr ? net->GetNpcs() : std::map<uint16_t, std::string>{};
}

std::optional<uint16_t> OwnId(Resource& resource) {
  NetClient* net = resource.host->net();
  return net != nullptr ? net->ownId() : std::nullopt;
}

std::string OwnName(Resource& resource) {
  NetClient* net = resource.host->net();
  return net != nullptr ? net->playerName() : std::string();
}

// Only remote characters have positions here; the own id never does, whatever the game holds under it.
std::optional<Vec3> CharacterPosition(Resource& resource, uint16_t id) {
  IGame* game = resource.host->game();
  if (game == nullptr || OwnId(resource) == id) return std::nullopt;
  return game->GetRemotePlayerPosition(id);
}

bool LocalInWorld(Resource& resource) {
  IGame* game = resource.host->game();
  return game != nullptr && game->IsLocalPlayerInWorld();
}

void PushString(lua_State* L, const std::string& text) { lua_pushlstring(L, text.data(), text.size()); }

int PushPosition(lua_State* L, const std::optional<Vec3>& position) {
  if (!position) {
    for (int i = 0; i < 3; ++i) lua_pushnil(L);
    return 3;
  }
  lua_pushnumber(L, position->x);
  lua_pushnumber(L, position->y);
  lua_pushnumber(L, position->z);
  return 3;
}

// The first id, then the others without it (a server may list us among the players too).
int PushIdList(lua_State* L, const std::optional<uint16_t>& first, const std::map<uint16_t, std::string>& others) {
  lua_createtable(L, static_cast<int>(others.size()) + 1, 0);
  lua_Integer n = 0;
  if (first) {
    lua_pushinteger(L, *first);
    lua_rawseti(L, -2, ++n);
  }
  for (const auto& [id, name] : others) {
    if (id == first) continue;
    lua_pushinteger(L, id);
    lua_rawseti(L, -2, ++n);
  }
  return 1;
}

// The id a question names: the nearest integer, and nothing outside 0 to 0xFFFF (NaN and infinities
// included), since no one has such an id.
std::optional<uint16_t> AskedId(lua_State* L, int index) {
  if (lua_isinteger(L, index)) return CheckRoundedId(L, index);
  const double rounded = std::round(CheckNumber(L, index));
  if (!(rounded >= 0 && rounded <= 0xFFFF)) return std::nullopt;
  return static_cast<uint16_t>(rounded);
}

int PlayersAll(lua_State* L, Resource& resource) { return PushIdList(L, OwnId(resource), Players(resource)); }

int PlayersGetName(lua_State* L, Resource& resource) {
  const std::optional<uint16_t> id = AskedId(L, 1);
  if (!id) return lua_pushnil(L), 1;
  if (OwnId(resource) == id) return PushString(L, OwnName(resource)), 1;
  const auto players = Players(resource);
  const auto found = players.find(*id);
  if (found == players.end()) return lua_pushnil(L), 1;
  PushString(L, found->second);
  return 1;
}

int PlayersGetByName(lua_State* L, Resource& resource) {
  const std::string wanted = AsciiLower(CheckString(L, 1));
  if (const auto own = OwnId(resource); own && AsciiLower(OwnName(resource)) == wanted) {
    lua_pushinteger(L, *own);
    return 1;
  }
  for (const auto& [id, name] : Players(resource)) {
    if (AsciiLower(name) == wanted) {
      lua_pushinteger(L, id);
      return 1;
    }
  }
  lua_pushnil(L);
  return 1;
}

int PlayersIsStreamed(lua_State* L, Resource& resource) {
  const lua_Integer id = CheckWholeNumber(L, 1);
  lua_pushboolean(L, id >= 0 && id <= 0xFFFF && CharacterPosition(resource, static_cast<uint16_t>(id)).has_value());
  return 1;
}

int PlayersGetPosition(lua_State* L, Resource& resource) {
  const std::optional<uint16_t> id = AskedId(L, 1);
  if (!id) return PushPosition(L, std::nullopt);
  return PushPosition(L, CharacterPosition(resource, *id));
}

bool IsScriptNpc(uint16_t id) { return id >= kFirstScriptNpcId && id <= kLastScriptNpcId; }

int NpcsAll(lua_State* L, Resource& resource) { return PushIdList(L, std::nullopt, Npcs(resource)); }

int NpcsGetName(lua_State* L, Resource& resource) {
  const std::optional<uint16_t> id = AskedId(L, 1);
  const auto npcs = Npcs(resource);
  const auto found = id ? npcs.find(*id) : npcs.end();
  if (found == npcs.end()) return lua_pushnil(L), 1;
  PushString(L, found->second);
  return 1;
}

int NpcsGetPosition(lua_State* L, Resource& resource) {
  const std::optional<uint16_t> id = AskedId(L, 1);
  if (!id || !IsScriptNpc(*id)) return PushPosition(L, std::nullopt);
  return PushPosition(L, CharacterPosition(resource, *id));
}

int NpcsGetNearest(lua_State* L, Resource& resource) {
  if (!LocalInWorld(resource)) {
    lua_pushnil(L);
    lua_pushnil(L);
    return 2;
  }
  const Vec3 p = resource.host->game()->GetLocalPlayerState().position;
  double best = lua_type(L, 1) == LUA_TNUMBER ? lua_tonumber(L, 1) : 1e9;
  std::optional<uint16_t> nearest;
  for (const auto& [id, name] : Npcs(resource)) {
    const std::optional<Vec3> q = CharacterPosition(resource, id);
    if (!q) continue;
    const double d = std::hypot(double{q->x} - p.x, double{q->y} - p.y, double{q->z} - p.z);
    if (d <= best) {
      best = d;
      nearest = id;
    }
  }
  if (!nearest) {
    lua_pushnil(L);
    lua_pushnil(L);
    return 2;
  }
  lua_pushinteger(L, *nearest);
  lua_pushnumber(L, best);
  return 2;
}

int PlayerId(lua_State* L, Resource& resource) {
  if (const auto own = OwnId(resource)) {
    lua_pushinteger(L, *own);
  } else {
    lua_pushnil(L);
  }
  return 1;
}

int PlayerName(lua_State* L, Resource& resource) {
  PushString(L, OwnName(resource));
  return 1;
}

int PlayerIsInWorld(lua_State* L, Resource& resource) {
  lua_pushboolean(L, LocalInWorld(resource));
  return 1;
}

int PlayerGetHealth(lua_State* L, Resource& resource) {
  if (!LocalInWorld(resource)) return lua_pushnil(L), 1;
  lua_pushnumber(L, resource.host->game()->GetLocalPlayerState().health);
  return 1;
}

int PlayerIsDead(lua_State* L, Resource& resource) {
  lua_pushboolean(L, LocalInWorld(resource) && resource.host->game()->GetLocalPlayerState().health <= 0);
  return 1;
}

int PlayerGetPosition(lua_State* L, Resource& resource) {
  if (!LocalInWorld(resource)) {
    for (int i = 0; i < 4; ++i) lua_pushnil(L);
    return 4;
  }
  const PlayerStateData state = resource.host->game()->GetLocalPlayerState();
  PushPosition(L, state.position);
  lua_pushnumber(L, state.heading);
  return 4;
}

}  // namespace

void RegisterPeopleApi(Resource& resource) {
  RegisterApiTable(resource, "players",
                   {{"all", ApiEntry<PlayersAll>},
                    {"getName", ApiEntry<PlayersGetName>},
                    {"getByName", ApiEntry<PlayersGetByName>},
                    {"isStreamed", ApiEntry<PlayersIsStreamed>},
                    {"getPosition", ApiEntry<PlayersGetPosition>}});
  RegisterApiTable(resource, "npcs",
                   {{"all", ApiEntry<NpcsAll>},
                    {"getName", ApiEntry<NpcsGetName>},
                    {"getPosition", ApiEntry<NpcsGetPosition>},
                    {"getNearest", ApiEntry<NpcsGetNearest>}});
  RegisterApiTable(resource, "player",
                   {{"id", ApiEntry<PlayerId>},
                    {"name", ApiEntry<PlayerName>},
                    {"isInWorld", ApiEntry<PlayerIsInWorld>},
                    {"getHealth", ApiEntry<PlayerGetHealth>},
                    {"isDead", ApiEntry<PlayerIsDead>},
                    {"getPosition", ApiEntry<PlayerGetPosition>}});
}

}  // namespace qor::client
